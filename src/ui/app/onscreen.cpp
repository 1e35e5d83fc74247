/*
 * Keeps a window of the given size inside the screen's available area by moving its corner; a
 * window larger than the area keeps its left or top edge in view.
 */
#include "onscreen.h"

#include <QRect>
#include <QScreen>

#include <algorithm>

QPoint keepOnScreen(QPoint place, QSize size, const QScreen *screen) {
    if (!screen)
        return place;
    const QRect area = screen->availableGeometry();
    const int x = std::max(std::min(place.x(), area.right() + 1 - size.width()), area.left());
    const int y = std::max(std::min(place.y(), area.bottom() + 1 - size.height()), area.top());
    return {x, y};
}
