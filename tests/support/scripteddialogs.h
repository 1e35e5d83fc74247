#pragma once

#include "app/userdialogs.h"

#include <QList>
#include <QQueue>
#include <QStringList>

// Dialogs answered by the test: every message box is recorded, and each is
// answered from a queue of buttons. An unscripted question is answered with
// the safest button it offers (Cancel, then No, then OK) and counted, so a
// test can check that nothing unexpected was asked.
class ScriptedDialogs : public UserDialogs {
public:
    struct Shown {
        Icon icon;
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons;
    };

    QMessageBox::StandardButton message(QWidget *parent, Icon icon, const QString &title,
                                        const QString &text,
                                        QMessageBox::StandardButtons buttons) override;
    bool chooseFile(QWidget *parent, FileRequest &request) override;

    // Answers for the next message boxes, in order.
    QQueue<QMessageBox::StandardButton> answers;
    // Files for the next file dialogs, in order; an empty text cancels.
    QQueue<QString> files;
    // Called while a message box is "open", for tests that look at the
    // windows at that moment.
    std::function<void(const Shown &)> onMessage;

    QList<Shown> shown;
    QList<FileRequest> fileRequests;
    int unscripted = 0;

    QStringList texts() const;
    void clear();
};
