// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripteddialogs.h"

#include <QTest>

QString ScriptedDialogs::Shown::caption(QMessageBox::StandardButton button) const {
    // This gives the first caption listed for the button, or an empty string when none is.
    for (const auto &[which, caption] : captions) {
        if (which == button)
            return caption;
    }
    return {};
}

QMessageBox::StandardButton ScriptedDialogs::message(QWidget *, Icon icon, const QString &title,
                                                     const QString &text,
                                                     QMessageBox::StandardButtons buttons,
                                                     QMessageBox::StandardButton defaultButton,
                                                     const Captions &captions) {
    // Every box is recorded, and onMessage sees it, before any answer is chosen.
    const Shown record{icon, title, text, buttons, defaultButton, captions};
    shown.append(record);
    if (onMessage)
        onMessage(record);
    // Queued answers are used in order, whatever buttons the box has.
    if (!answers.isEmpty())
        return answers.dequeue();
    if (buttons == QMessageBox::Ok)
        return QMessageBox::Ok;
    // Any other box counts as unscripted. It fails the test unless unscripted boxes are allowed,
    // then gets the first of Cancel, No and Ok it offers, or NoButton.
    ++unscripted;
    if (!m_allowUnscripted) {
        QTest::qFail(
            qPrintable(QStringLiteral("nobody answered the question \"%1\": %2").arg(title, text)),
            __FILE__, __LINE__);
    }
    for (auto safe : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Ok}) {
        if (buttons & safe)
            return safe;
    }
    return QMessageBox::NoButton;
}

std::optional<QString> ScriptedDialogs::askPassword(QWidget *, const QString &title,
                                                    const QString &text, const Refusal &refusal) {
    passwordsAsked.append({title, text, {}});
    // Queued entries are tried in turn: an empty one cancels, and a password that the refusal
    // turns down is noted under this request before the next entry is tried.
    while (!passwords.isEmpty()) {
        const std::optional<QString> typed = passwords.dequeue();
        if (!typed)
            return std::nullopt;
        const QString why = refusal ? refusal(*typed) : QString();
        if (why.isEmpty())
            return typed;
        passwordsAsked.last().refusals.append(why);
    }
    // Running out of passwords counts as unscripted and cancels.
    ++unscripted;
    if (!m_allowUnscripted) {
        QTest::qFail(
            qPrintable(QStringLiteral("nobody typed a password into \"%1\": %2").arg(title, text)),
            __FILE__, __LINE__);
    }
    return std::nullopt;
}

bool ScriptedDialogs::chooseFile(QWidget *, FileRequest &request) {
    // The request is recorded as it was asked, before any file name is filled in.
    fileRequests.append(request);
    if (files.isEmpty()) {
        ++unscripted;
        return false;
    }
    const QString file = files.dequeue();
    // A queued empty name declines the dialog without counting as unscripted.
    if (file.isEmpty())
        return false;
    request.fileName = file;
    return true;
}

QStringList ScriptedDialogs::texts() const {
    QStringList list;
    for (const Shown &s : shown)
        list.append(s.text);
    return list;
}

void ScriptedDialogs::clear() {
    // The allowance for unscripted dialogs and onMessage are left as they are.
    shown.clear();
    fileRequests.clear();
    answers.clear();
    files.clear();
    passwords.clear();
    passwordsAsked.clear();
    unscripted = 0;
}
