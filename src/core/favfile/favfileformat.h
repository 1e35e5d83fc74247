// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/serverlist/serverentry.h"
#include "core/settings/settings.h"
#include "core/text/fileresult.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

class LineWriter;

// The layout of favsvrs.dat, Half-Life's server list, as this program reads
// and writes it. The file is "{", server blocks, "}"; a server block is a
// server line, TAB "{", quoted key lines and TAB "}". The reader trusts fixed
// line positions inside a block rather than the key names, as the game's
// browser writes them in a fixed order.
namespace FavFile {

// A line is a server line when it ends in "server", whatever comes before.
bool isServerLine(QByteArrayView line);

// The block's lines read at fixed positions, counted from the server line.
inline constexpr int kAddressLine = 2;
inline constexpr int kPortLine = 3;
inline constexpr int kNameLine = 4;
inline constexpr int kFavoriteLine = 13;
inline constexpr int kVersionLine = 30;

// The game version written into a block, and offered in Preferences, until
// the user chooses another.
inline constexpr QStringView kDefaultVersion = Setting::HLVersion.defaultValue;

// The characters from 1-based `column` up to, not including, the last
// character of the line; empty when the line is too short to hold any. The
// result points into `line`.
QByteArrayView cutValue(QByteArrayView line, int column);

// Writes the 32 lines of one server block. The game ends a quoted value at
// the next double quote and takes a line end as the end of the line, so
// double quotes are left out of the address, port and name and CR or LF in
// them are written as spaces.
void writeServerBlock(LineWriter &out, const ServerEntry &entry, QStringView favourite,
                      QStringView hlversion);

// Creates or replaces `path` with the 34-line blank file: "{", one block
// that is not a favourite, "}".
FileResult writeBlankFavourites(const QString &path);

} // namespace FavFile
