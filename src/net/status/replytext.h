// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>

// The texts of a server's replies (its name, map, players' names, rules) as
// the program keeps them. They come from anyone on the network, in whatever
// encoding the server's operator used.
namespace ReplyText {

// Texts longer than this (in UTF-16 units) are cut; no server name, map or
// game the game itself shows comes near it.
inline constexpr qsizetype kMaxLength = 256;

// UTF-8 where the bytes are valid UTF-8, otherwise the program's code page,
// which decodes every byte. Cut to kMaxLength without splitting a character.
QString decode(QByteArrayView bytes);

// Decoded, cut, and with every control character a space (see
// withoutControls).
QString kept(QByteArrayView bytes);

// `text` with every control character (U+0000 to U+001F, U+007F to U+009F)
// and the line and paragraph separators (U+2028, U+2029) made a space, one
// for one. A cell shows one line, and a tab would split a copied row; a
// space keeps the words of "two\r\nlines" apart, as the edit dialog does.
QString withoutControls(QString text);

} // namespace ReplyText
