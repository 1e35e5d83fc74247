// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>

// The windows were drawn in twips: 1440 to the inch, so 15 to a
// device-independent pixel at 96 dpi. Qt scales pixels for high-DPI screens
// itself.
inline constexpr int kTwipsPerPixel = 15;

inline int toPixels(int twips) {
    return static_cast<int>(std::lround(twips / static_cast<double>(kTwipsPerPixel)));
}

inline constexpr int toTwips(int pixels) {
    return pixels * kTwipsPerPixel;
}

// Puts a control where the design drew it, in twips.
template <typename Widget>
void placeInTwips(Widget *widget, int left, int top, int width, int height) {
    widget->setGeometry(toPixels(left), toPixels(top), toPixels(width), toPixels(height));
}
