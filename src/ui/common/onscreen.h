// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QSize>

class QScreen;
class QWidget;

// The screen `widget` is on; the primary screen when there is no widget or
// it is on none. Null only when there is no screen at all.
const QScreen *screenOf(const QWidget *widget);

// Where a window of `size` goes when the design puts it at `place`: there,
// when the screen has room for it; otherwise as near as the screen allows,
// so that a small or highly scaled screen does not hide its buttons. The
// top left corner wins when the window is larger than the screen.
QPoint keepOnScreen(QPoint place, QSize size, const QScreen *screen);
