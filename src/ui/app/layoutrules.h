// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/common/twips.h"

#include <array>

// The main window's layout, in twips (15 twips to a device-independent
// pixel). Heights and widths are the window's outer size, which the program
// defines as the client area below the menu bar plus kFrameWidth and
// kFrameHeight: the design's own allowance for borders, caption and menu bar,
// so that the default size gives exactly the design positions on every
// platform and a stored size never drifts.
namespace LayoutRules {

using ::kTwipsPerPixel;
using ::toPixels;
using ::toTwips;
inline constexpr int kFrameWidth = 120;
inline constexpr int kFrameHeight = 720;
inline constexpr int kMinHeight = 2146;
inline constexpr int kMinWidth = 8536;
inline constexpr int kDefaultHeight = 6000;
inline constexpr int kDefaultWidth = 9120;

enum class WindowShow { Normal = 0, Minimized = 1, Maximized = 2 };

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Rect &, const Rect &) = default;
};

struct Arrangement {
    Rect list;
    Rect pasteBox;
    Rect removeButton;
    Rect clearButton;
    Rect finderButton;
    std::array<int, 3> columns{};
};

struct Step {
    enum class Kind {
        SetHeight, // raise the height to `value` and lay out on the next pass
        SetWidth,  // raise the width to `value` and lay out on the next pass
        Nothing,   // minimized: leave everything where it is
        Arrange,   // place the controls as `arrangement` says
    };
    Kind kind = Kind::Nothing;
    int value = 0;
    Arrangement arrangement;
};

// One pass of the resize rule for outer height `height` and width `width`.
Step step(WindowShow show, int height, int width);

// The positions of the controls before any resize, as designed.
Arrangement designArrangement();

// A stored Height or Width as whole twips. The layout raises anything below
// the minimum and the screen cuts anything larger, so only a range that no
// conversion or sum can overflow is kept; a hand-edited 1e30 is not UB.
int storedSize(double twips);

// The client area's height and width in pixels for an outer height or width
// in twips: the frame allowance taken off and the rest rounded up, so that
// the window is never smaller than asked for.
int clientHeight(int outerHeight);
int clientWidth(int outerWidth);

} // namespace LayoutRules
