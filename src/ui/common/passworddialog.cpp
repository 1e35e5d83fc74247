// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/passworddialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

PasswordDialog::PasswordDialog(const QString &title, const QString &text,
                               UserDialogs::Refusal refusal, QWidget *parent)
    : QDialog(parent), m_rule(std::move(refusal)) {
    setObjectName(QStringLiteral("passworddialog"));
    setWindowTitle(title);

    auto *prompt = new QLabel(text, this);
    prompt->setWordWrap(true);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("password"));
    m_field->setEchoMode(QLineEdit::Password);
    m_field->setAccessibleName(tr("Password"));
    // Ties the label to the field, so a mnemonic in the prompt text moves focus to the field.
    prompt->setBuddy(m_field);
    m_show = new QCheckBox(tr("Show"), this);
    m_show->setObjectName(QStringLiteral("showPassword"));
    m_refusal = new QLabel(this);
    m_refusal->setObjectName(QStringLiteral("passwordRefusal"));
    m_refusal->setWordWrap(true);
    // Hidden until accept() has a reason to show. textEdited fires only for the user's own typing,
    // so setText never hides it.
    m_refusal->hide();
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    // Only the echo mode changes, never the text, so showing and hiding keeps what was typed.
    connect(m_show, &QCheckBox::toggled, this, [this](bool shown) {
        m_field->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    });
    // The reason belongs to the text it was given for.
    connect(m_field, &QLineEdit::textEdited, m_refusal, &QLabel::hide);
    // OK goes through the accept() override below, so the caller's rule runs before the dialog can
    // close.
    connect(m_buttons, &QDialogButtonBox::accepted, this, &PasswordDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &PasswordDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(m_field);
    layout->addWidget(m_show);
    layout->addWidget(m_refusal);
    layout->addWidget(m_buttons);
    // Set before the dialog is shown, so the field is what typing reaches first once it opens.
    m_field->setFocus();
}

PasswordDialog::~PasswordDialog() {
    // Nothing of it stays in the widget once the Join has it.
    m_field->clear();
}

QString PasswordDialog::password() const {
    return m_field->text();
}

void PasswordDialog::accept() {
    // Without a rule, every text is taken, the empty one included. With a rule, any non-empty
    // reason keeps the dialog open, focus back in the field and the text as typed.
    const QString why = m_rule ? m_rule(m_field->text()) : QString();
    if (!why.isEmpty()) {
        m_refusal->setText(why);
        m_refusal->show();
        m_field->setFocus();
        return;
    }
    QDialog::accept();
}
