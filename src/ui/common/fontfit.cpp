// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/fontfit.h"

QFont shrinkToFit(QFont font, const std::function<bool(const QFont &)> &fits, double smallest,
                  int steps) {
    for (int step = 0; !fits(font) && step < steps; ++step) {
        if (font.pointSizeF() > 0) {
            // A half-point step that would go below `smallest` ends the loop instead of clamping:
            // with smallest 8 and size 8.3 the next size, 7.8, is too small, so 8.3 is returned.
            if (font.pointSizeF() - 0.5 < smallest)
                break;
            font.setPointSizeF(font.pointSizeF() - 0.5);
        } else {
            font.setPixelSize(font.pixelSize() - 1);
        }
    }
    return font;
}
