// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The game and its players' files are 8-bit text in the Windows code page.
// Decoding and encoding go through here so that every byte value survives a
// round trip: the five bytes that Windows-1252 leaves unassigned map to the
// C1 control characters of the same value.
namespace CodePage {

QString decode(QByteArrayView bytes);

// A character that the code page lacks is written as '?'.
QByteArray encode(QStringView text);

} // namespace CodePage
