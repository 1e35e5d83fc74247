// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripteddialogs.h"

#include <QTest>

QMessageBox::StandardButton ScriptedDialogs::message(QWidget *, Icon icon, const QString &title,
                                                     const QString &text,
                                                     QMessageBox::StandardButtons buttons,
                                                     QMessageBox::StandardButton defaultButton) {
    const Shown record{icon, title, text, buttons, defaultButton};
    shown.append(record);
    if (onMessage)
        onMessage(record);
    if (!answers.isEmpty())
        return answers.dequeue();
    if (buttons == QMessageBox::Ok)
        return QMessageBox::Ok;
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

bool ScriptedDialogs::chooseFile(QWidget *, FileRequest &request) {
    fileRequests.append(request);
    if (files.isEmpty()) {
        ++unscripted;
        return false;
    }
    const QString file = files.dequeue();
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
    shown.clear();
    fileRequests.clear();
    answers.clear();
    files.clear();
    unscripted = 0;
}
