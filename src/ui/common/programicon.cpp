// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/programicon.h"

// The pictures live in a static library, whose resources are not registered
// by themselves.
static void registerResources() {
    Q_INIT_RESOURCE(tallowmere);
}

QIcon programIcon() {
    // Decoded once and shared: every window and the list use the same one.
    static const QIcon icon = [] {
        registerResources();
        return QIcon(QStringLiteral(":/tallowmere.png"));
    }();
    return icon;
}
