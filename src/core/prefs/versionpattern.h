// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>

// The Half-Life version as the game writes it into favsvrs.dat: "#.#.#.#",
// four single digits with a dot between each two. Every saved favourite
// carries this text, so a version the game would not write is refused before
// anything is stored.
namespace VersionPattern {

// True for exactly seven characters: digit, dot, digit, dot, digit, dot,
// digit, where a digit is 0 to 9 (not any other script's digits).
bool matches(QStringView text);

} // namespace VersionPattern
