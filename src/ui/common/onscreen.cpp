// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/onscreen.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>

const QScreen *screenOf(const QWidget *widget) {
    return widget && widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
}

QPoint keepOnScreen(QPoint place, QSize size, const QScreen *screen) {
    if (!screen)
        return place;
    const QRect area = screen->availableGeometry();
    // QRect's right() is the last pixel inside the area, hence the +1: on an area 1920 wide, an
    // 800-wide window placed at x 1500 moves to 1120. The max is applied last, so a window wider
    // than the area keeps its left edge on screen.
    const int x = std::max(std::min(place.x(), area.right() + 1 - size.width()), area.left());
    const int y = std::max(std::min(place.y(), area.bottom() + 1 - size.height()), area.top());
    return {x, y};
}
