// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/programicon.h"

QIcon programIcon() {
    // Decoded once and shared: every window and the list use the same one.
    static const QIcon icon(QStringLiteral(":/tallowmere.png"));
    return icon;
}
