// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/common/userdialogs.h"

#include <QList>
#include <QQueue>
#include <QStringList>

// Dialogs answered by the test: every message box is recorded, and each is
// answered from a queue of buttons. A notice with only OK needs no answer. A
// question (more than one button) that the test did not answer fails the
// test, unless the test calls allowUnscripted(): it is then answered with
// the safest button it offers (Cancel, then No, then OK) and counted.
class ScriptedDialogs : public UserDialogs {
public:
    struct Shown {
        Icon icon;
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons;
        // The button Enter chooses, when the caller named one.
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        // The buttons that carry captions of the program's own.
        Captions captions;

        // What `button` says: its own caption, or empty when it has none.
        QString caption(QMessageBox::StandardButton button) const;
    };
    // A password dialog: what it said, and why each text typed into it was
    // refused before it was left.
    struct PasswordAsked {
        QString title;
        QString text;
        QStringList refusals;
    };

    QMessageBox::StandardButton
    message(QWidget *parent, Icon icon, const QString &title, const QString &text,
            QMessageBox::StandardButtons buttons,
            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
            const Captions &captions = {}) override;
    // Types the next texts of `passwords` into the dialog and presses OK,
    // as long as the rule refuses them; an empty entry presses Cancel. The
    // dialog asked with nothing left to type fails the test, like a question
    // nobody answered, and is cancelled.
    std::optional<QString> askPassword(QWidget *parent, const QString &title, const QString &text,
                                       const Refusal &refusal) override;
    bool chooseFile(QWidget *parent, FileRequest &request) override;

    // Answers for the next message boxes, in order.
    QQueue<QMessageBox::StandardButton> answers;
    // Files for the next file dialogs, in order; an empty text cancels.
    QQueue<QString> files;
    // Texts for the password dialogs, in order; an empty entry cancels.
    QQueue<std::optional<QString>> passwords;
    // Called while a message box is "open", for tests that look at the
    // windows at that moment.
    std::function<void(const Shown &)> onMessage;

    QList<Shown> shown;
    QList<FileRequest> fileRequests;
    QList<PasswordAsked> passwordsAsked;
    int unscripted = 0;

    // For a test that means to leave questions to the safest answer.
    void allowUnscripted() { m_allowUnscripted = true; }

    QStringList texts() const;
    void clear();

private:
    bool m_allowUnscripted = false;
};
