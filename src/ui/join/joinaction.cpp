// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/join/joinaction.h"

#include "ui/join/joinserver.h"

JoinAction::JoinAction(const QString &text, const QString &key, SelectionOf selection,
                       QObject *parent)
    : QAction(text, parent), m_key(key), m_selection(std::move(selection)) {
    // The key held down joins once.
    setAutoRepeat(false);
    connect(this, &QAction::triggered, this, &JoinAction::joinSelected);
}

void JoinAction::update() {
    const QString whyNot = JoinServer::whyNot(m_selection().rows);
    setEnabled(!m_waiting && whyNot.isEmpty());
    setToolTip(whyNot.isEmpty() ? JoinServer::tooltip(m_key) : whyNot);
}

void JoinAction::setWaiting(bool waiting) {
    m_waiting = waiting;
    update();
}

void JoinAction::joinSelected() {
    if (m_waiting)
        return;
    const Selection selection = m_selection();
    if (!JoinServer::whyNot(selection.rows).isEmpty())
        return;
    emit joinRequested(selection.rows.constFirst(), selection.status);
}
