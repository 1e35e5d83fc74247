// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/answerbox.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace {

bool hasWayOut(QMessageBox::StandardButtons buttons) {
    if (buttons.testFlag(QMessageBox::Cancel))
        return true;
    // A single button is an acknowledgement, whichever it is.
    const auto bits = static_cast<unsigned>(buttons.toInt());
    return bits != 0 && (bits & (bits - 1)) == 0;
}

} // namespace

AnswerBox::AnswerBox(Icon icon, const QString &title, const QString &text, StandardButtons buttons,
                     QWidget *parent)
    : QMessageBox(icon, title, text, buttons, parent), m_wayOut(::hasWayOut(buttons)) {
    // Where the window system honours it, a question that must be answered
    // shows no close box at all.
    if (!m_wayOut)
        setWindowFlags((windowFlags() | Qt::CustomizeWindowHint) &
                       ~(Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint));
}

void AnswerBox::keyPressEvent(QKeyEvent *event) {
    if (!m_wayOut && event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QMessageBox::keyPressEvent(event);
}

void AnswerBox::closeEvent(QCloseEvent *event) {
    // The window manager's close box, Alt+F4, or a close request from the
    // session: none of them is an answer.
    if (!m_wayOut) {
        event->ignore();
        return;
    }
    QMessageBox::closeEvent(event);
}
