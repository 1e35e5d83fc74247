// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/common/userdialogs.h"

#include <QDialog>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;

// A small dialog that asks for one password: what it is for, a field that
// hides what is typed, a "Show" box that shows it, and OK and Cancel. OK
// takes the text only when the caller's rule does; otherwise the reason is
// shown under the field and the dialog stays open, with the text as typed
// so that it can be mended.
class PasswordDialog : public QDialog {
    Q_OBJECT
public:
    PasswordDialog(const QString &title, const QString &text, UserDialogs::Refusal refusal,
                   QWidget *parent = nullptr);
    ~PasswordDialog() override;

    QString password() const;

    QLineEdit *field() const { return m_field; }
    QCheckBox *showBox() const { return m_show; }
    QLabel *refusalLabel() const { return m_refusal; }
    QDialogButtonBox *buttons() const { return m_buttons; }

    void accept() override;

private:
    UserDialogs::Refusal m_rule;
    QLineEdit *m_field = nullptr;
    QCheckBox *m_show = nullptr;
    QLabel *m_refusal = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
};
