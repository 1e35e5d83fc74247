// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/join/joinaction.h"

#include "ui/join/joinserver.h"

#include <QAbstractItemView>
#include <QKeyEvent>

JoinAction::JoinAction(const QString &text, const QString &key, SelectionOf selection,
                       QObject *parent)
    : QAction(text, parent), m_key(key), m_selection(std::move(selection)) {
    // The key held down joins once.
    setAutoRepeat(false);
    connect(this, &QAction::triggered, this, &JoinAction::joinSelected);
}

// An empty whyNot means the selection can be joined. The tooltip then names the joining key;
// otherwise it gives the reason.
void JoinAction::update() {
    const QString whyNot = JoinServer::whyNot(m_selection().rows);
    setEnabled(!m_waiting && whyNot.isEmpty());
    setToolTip(whyNot.isEmpty() ? JoinServer::tooltip(m_key) : whyNot);
}

void JoinAction::setWaiting(bool waiting) {
    m_waiting = waiting;
    update();
}

// eventFilter calls this directly, bypassing the action's enabled state, so the waiting and whyNot
// checks are made again here.
void JoinAction::joinSelected() {
    if (m_waiting)
        return;
    const Selection selection = m_selection();
    if (!JoinServer::whyNot(selection.rows).isEmpty())
        return;
    // constFirst relies on an empty whyNot meaning at least one row is selected.
    emit joinRequested(selection.rows.constFirst(), selection.status);
}

void JoinAction::joinOnEnter(QAbstractItemView *view) {
    view->installEventFilter(this);
}

bool JoinAction::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The keypad bit is masked out, so keypad Enter counts as Enter. Enter with Shift, Ctrl or
        // Alt passes on to the view.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // Enter held down joins once, when it goes down.
            if (!key->isAutoRepeat())
                joinSelected();
            // Auto-repeated Enter presses are swallowed too, so the view never acts on them.
            return true;
        }
    }
    return QAction::eventFilter(watched, event);
}
