// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/serverlist/serverentry.h"

#include <QAction>

#include <functional>

class QAbstractItemView;
struct ServerStatus;

// Join, as a command of one window: enabled for exactly one selected row
// that can be joined, with a tooltip that says why not otherwise, and
// joinRequested() for that row when triggered. The main window's list and
// the status window each have one, so the rule is written once.
class JoinAction : public QAction {
    Q_OBJECT
public:
    // The rows the window has selected, in the order it shows them, with
    // the window's answer for the first one (null when it has none, and the
    // Joiner asks the server first).
    struct Selection {
        ServerEntries rows;
        const ServerStatus *status = nullptr;
    };
    using SelectionOf = std::function<Selection()>;

    // `key` names the key that joins, for the tooltip.
    JoinAction(const QString &text, const QString &key, SelectionOf selection,
               QObject *parent = nullptr);

    // The selection, or what the window allows, changed.
    void update();
    // While the window's commands wait (its list is busy), Join waits too.
    void setWaiting(bool waiting);
    // Triggers the Join when it can be used; does nothing else.
    void joinSelected();
    // Enter on a row of `view` joins its server, once however long the key
    // is held.
    void joinOnEnter(QAbstractItemView *view);

signals:
    // Join `row`'s server; `status` is the window's answer for it, or null.
    // Both hold only for the call.
    void joinRequested(const ServerEntry &row, const ServerStatus *status);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_key;
    SelectionOf m_selection;
    bool m_waiting = false;
};
