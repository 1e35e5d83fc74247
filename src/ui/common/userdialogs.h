// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>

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

    virtual ~UserDialogs() = default;

    // Shows a message box and returns the button chosen. Enter chooses
    // `defaultButton`; without one, Qt's choice (Yes, OK and the like first).
    // Every implementation keeps this default.
    virtual QMessageBox::StandardButton
    message(QWidget *parent, Icon icon, const QString &title, const QString &text,
            QMessageBox::StandardButtons buttons,
            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) = 0;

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
            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) override;
    bool chooseFile(QWidget *parent, FileRequest &request) override;

private:
    QFileDialog *dialogFor(QWidget *parent);
    // The dialog is a child of the window it was first shown for, which may
    // be destroyed first and take the dialog with it.
    QPointer<QFileDialog> m_fileDialog;
};
