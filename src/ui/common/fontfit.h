// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>

#include <functional>
#include <limits>

// Makes `font` smaller, half a point at a time (a pixel at a time for a font
// sized in pixels), until `fits` accepts it. `fits` is asked about the font
// as given first and again after every step, so the font returned is the
// last one it was asked about. At most `steps` steps are taken, and a font
// sized in points is never taken below `smallest` points.
QFont shrinkToFit(QFont font, const std::function<bool(const QFont &)> &fits,
                  double smallest = std::numeric_limits<double>::lowest(),
                  int steps = std::numeric_limits<int>::max());
