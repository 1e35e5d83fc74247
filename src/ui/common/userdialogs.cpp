// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/userdialogs.h"

#include "ui/common/answerbox.h"
#include "ui/common/passworddialog.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFileDialog>

namespace {

// Icon::None, and any value outside the enum, falls out of the switch to NoIcon.
QMessageBox::Icon toQt(UserDialogs::Icon icon) {
    switch (icon) {
    case UserDialogs::Icon::Warning:
        return QMessageBox::Warning;
    case UserDialogs::Icon::Information:
        return QMessageBox::Information;
    case UserDialogs::Icon::Question:
        return QMessageBox::Question;
    case UserDialogs::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

void warn(UserDialogs &dialogs, QWidget *parent, const QString &text) {
    dialogs.message(parent, UserDialogs::Icon::Warning,
                    QCoreApplication::translate("UserDialogs", "Warning:"), text, QMessageBox::Ok);
}

QtUserDialogs::QtUserDialogs() = default;

QtUserDialogs::~QtUserDialogs() {
    // m_fileDialog is a QPointer, so if the parent window has already destroyed the dialog, this
    // deletes null, which does nothing.
    delete m_fileDialog;
}

QMessageBox::StandardButton QtUserDialogs::message(QWidget *parent, Icon icon, const QString &title,
                                                   const QString &text,
                                                   QMessageBox::StandardButtons buttons,
                                                   QMessageBox::StandardButton defaultButton,
                                                   const Captions &captions) {
    // AnswerBox works out from `buttons` whether Escape and the close box may end the box. A
    // Yes/No question without Cancel can only be left by one of its buttons.
    AnswerBox box(toQt(icon), title, text, buttons, parent);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    // A caption for a button that is not in `buttons` is skipped, because box.button() returns
    // null for it.
    for (const auto &[button, caption] : captions) {
        if (QAbstractButton *shown = box.button(button))
            shown->setText(caption);
    }
    // For a box with standard buttons, exec() returns the chosen standard button's value, whatever
    // its caption says.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

std::optional<QString> QtUserDialogs::askPassword(QWidget *parent, const QString &title,
                                                  const QString &text, const Refusal &refusal) {
    PasswordDialog dialog(title, text, refusal, parent);
    // Only an acceptance that the refusal rule let through yields a text. Cancel, Escape or
    // closing the dialog give nullopt.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.password();
}

QFileDialog *QtUserDialogs::dialogFor(QWidget *parent) {
    // One dialog for the whole run, so that the import shows the name left
    // from the previous use.
    if (!m_fileDialog) {
        // Made with the first caller's parent. If that window is destroyed, the QPointer turns
        // null and the next call makes a fresh dialog, without the remembered name.
        m_fileDialog = new QFileDialog(parent);
    }
    return m_fileDialog;
}

bool QtUserDialogs::chooseFile(QWidget *parent, FileRequest &request) {
    QFileDialog *dialog = dialogFor(parent);
    dialog->setWindowTitle(request.title);
    // Every setting is set again on each call because the dialog is shared, so a save followed by
    // an open must not keep AcceptSave or the old filter.
    dialog->setDirectory(request.folder);
    dialog->setNameFilter(request.filter);
    const bool save = request.kind == FileRequest::Kind::Save;
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile accepts a name that does not exist, for opening as well as saving. The empty default
    // suffix takes the name exactly as typed.
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(QString());
    // Replacing an exported list needs no question, and whether to create a
    // file that does not exist is the command's to ask.
    dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog->setOption(QFileDialog::ReadOnly, false);
    if (!request.fileName.isEmpty())
        dialog->selectFile(request.fileName);

    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return false;
    // Only the first selected path is taken; the caller gets it as a full path in
    // request.fileName.
    request.fileName = dialog->selectedFiles().constFirst();
    return true;
}
