// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// One row to ask: its texts as the list holds them, and a key of the
// caller's choosing that comes back with the row's status.
struct StatusTarget {
    quint64 key = 0;
    QString address;
    QString port;
};

using StatusTargets = QList<StatusTarget>;
