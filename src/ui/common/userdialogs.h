// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class QFileDialog;
class QWidget;

// Every message box and file dialog of the program goes through here, so
// that a test can read what the user was told and answer for the user.
class UserDialogs {
public:
    enum class Icon { None, Warning, Information, Question };

    struct FileRequest {
        enum class Kind { Save, Open };
        Kind kind = Kind::Open;
        QString title;
        QString folder;
        QString filter;
        // In: the name the dialog starts with (empty keeps the name left from
        // its previous use). Out: the full path chosen.
        QString fileName;
    };

    // Captions of the program's own for some of a box's buttons ("Join
    // anyway" on Yes): the answer is still the standard button, so that
    // Escape and the close box keep their meaning.
    using Captions = QList<std::pair<QMessageBox::StandardButton, QString>>;
    // Why a typed text cannot be taken, in words for the user; empty when
    // it can.
    using Refusal = std::function<QString(const QString &)>;

    virtual ~UserDialogs() = default;

    // Shows a message box and returns the button chosen. Enter chooses
    // `defaultButton`; without one, Qt's choice (Yes, OK and the like first).
    // Every implementation keeps this default.
    virtual QMessageBox::StandardButton
    message(QWidget *parent, Icon icon, const QString &title, const QString &text,
            QMessageBox::StandardButtons buttons,
            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
            const Captions &captions = {}) = 0;

    // Asks for a password in a field that hides what is typed (a "Show"
    // box shows it). A text that `refusal` refuses is not taken: the reason
    // is shown and the dialog stays open. Empty on Cancel. The text is
    // handed back and kept nowhere.
    virtual std::optional<QString> askPassword(QWidget *parent, const QString &title,
                                               const QString &text, const Refusal &refusal) = 0;

    // Shows the shared import/export dialog once. Returns false when the
    // user cancelled; otherwise request.fileName holds the chosen path, which
    // need not exist.
    virtual bool chooseFile(QWidget *parent, FileRequest &request) = 0;
};

// The warning that most failures are told by: the title "Warning:", the
// warning icon and an OK button.
void warn(UserDialogs &dialogs, QWidget *parent, const QString &text);

// The real dialogs.
class QtUserDialogs : public UserDialogs {
public:
    QtUserDialogs();
    ~QtUserDialogs() override;

    QMessageBox::StandardButton
    message(QWidget *parent, Icon icon, const QString &title, const QString &text,
            QMessageBox::StandardButtons buttons,
            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
            const Captions &captions = {}) override;
    std::optional<QString> askPassword(QWidget *parent, const QString &title, const QString &text,
                                       const Refusal &refusal) override;
    bool chooseFile(QWidget *parent, FileRequest &request) override;

private:
    QFileDialog *dialogFor(QWidget *parent);
    // The dialog is a child of the window it was first shown for, which may
    // be destroyed first and take the dialog with it.
    QPointer<QFileDialog> m_fileDialog;
};
