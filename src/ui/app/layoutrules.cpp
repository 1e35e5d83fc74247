// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/app/layoutrules.h"

#include <algorithm>
#include <cmath>

namespace LayoutRules {

namespace {
// Each rect is left, top, width and height in twips, laid out for the default outer size of 9120
// by 6000.
constexpr Rect kList{120, 120, 4455, 4575};
constexpr Rect kPasteBox{4680, 120, 4215, 4575};
constexpr Rect kRemove{600, 4800, 1455, 375};
constexpr Rect kClear{2640, 4800, 1455, 375};
constexpr Rect kFinder{4680, 4800, 4215, 375};
} // namespace

Arrangement designArrangement() {
    return {kList, kPasteBox, kRemove, kClear, kFinder, {1600, 700, 2200}};
}

Step step(WindowShow show, int height, int width) {
    Step result;
    if (show == WindowShow::Normal) {
        // Only a normal window is held to the minimum, height before width; a maximized one is
        // laid out at whatever size it has.
        if (height < kMinHeight) {
            result.kind = Step::Kind::SetHeight;
            result.value = kMinHeight;
            return result;
        }
        if (width < kMinWidth) {
            result.kind = Step::Kind::SetWidth;
            result.value = kMinWidth;
            return result;
        }
    }
    if (show == WindowShow::Minimized)
        return result;

    Arrangement &a = result.arrangement;
    a = designArrangement();
    // The offsets reproduce the design at the default size: 6000 - 1425 = 4575 and 9120 - 4665 =
    // 4455, kList's height and width.
    a.list.height = height - 1425;
    a.list.width = width - 4665;
    a.pasteBox.left = a.list.left + a.list.width + 105;
    a.pasteBox.height = height - 1425;
    a.removeButton.top = a.list.top + a.list.height + 105;
    a.clearButton.top = a.removeButton.top;
    // At the default width, 4455 + 120 - 1935 = 2640, kClear's left.
    a.clearButton.left = a.list.width + 120 - 1935;
    a.finderButton.top = a.clearButton.top;
    a.finderButton.left = a.pasteBox.left;
    a.columns = {1600, 700, a.list.width - 2370};
    result.kind = Step::Kind::Arrange;
    return result;
}

int storedSize(double twips) {
    // Far beyond any screen, and far from the ends of int.
    constexpr double kLargest = 1'000'000;
    // A negative stored size becomes 0, which the layout then raises to the minimum.
    return static_cast<int>(std::clamp(twips, 0.0, kLargest));
}

int clientHeight(int outerHeight) {
    // Rounds up: an outer height of 6000 leaves 5280 twips, exactly 352 pixels; 6001 leaves 5281,
    // which gives 353.
    return (outerHeight - kFrameHeight + kTwipsPerPixel - 1) / kTwipsPerPixel;
}

int clientWidth(int outerWidth) {
    return (outerWidth - kFrameWidth + kTwipsPerPixel - 1) / kTwipsPerPixel;
}

} // namespace LayoutRules
