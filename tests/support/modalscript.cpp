// SPDX-License-Identifier: GPL-3.0-or-later
#include "modalscript.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QWidget>

ModalScript::ModalScript() {
    // Polling every 5 ms from a timer lets each step run inside the program's own modal loop, soon
    // after its window shows.
    m_timer.setInterval(5);
    connect(&m_timer, &QTimer::timeout, this, &ModalScript::poll);
}

void ModalScript::then(const QString &title, Action action, const char *className) {
    m_steps.append(
        {title, className ? QString::fromLatin1(className) : QString(), std::move(action)});
    // Each new step restarts the timer, which poll stops once the steps run out, so a script can
    // be extended after it has finished.
    m_timer.start();
}

void ModalScript::poll() {
    if (m_steps.isEmpty()) {
        m_timer.stop();
        return;
    }
    // Only the first step is checked. A window with another title, or one not yet visible, leaves
    // it waiting for a later tick, so the steps run strictly in order.
    QWidget *window = QApplication::activeModalWidget();
    const Step &next = m_steps.constFirst();
    if (!window || !window->isVisible() || window->windowTitle() != next.title)
        return;
    if (!next.className.isEmpty() && !window->inherits(next.className.toLatin1().constData()))
        return;
    // The step is removed before its action runs, so a modal loop opened by the action polls for
    // the next step rather than this one.
    const Step step = m_steps.takeFirst();
    handled.append(step.title);
    step.action(window);
}

void ModalKeys::escape(QWidget *window) {
    QWidget *focus = window->focusWidget();
    QTest::keyClick(focus ? focus : window, Qt::Key_Escape);
}

void ModalKeys::clickButton(QWidget *box, int standardButton) {
    auto *messageBox = qobject_cast<QMessageBox *>(box);
    QAbstractButton *button =
        messageBox ? messageBox->button(static_cast<QMessageBox::StandardButton>(standardButton))
                   : nullptr;
    // A window that is no QMessageBox, or that lacks the button, ends the whole run.
    if (!button)
        qFatal("no such button in the box \"%s\"", qPrintable(box->windowTitle()));
    button->click();
}
