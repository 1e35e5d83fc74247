// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

// Reads the fields of a datagram front to back, integers little-endian. The
// first read that would pass the end of the packet fails, and every read
// after it fails too, so a parser can read a whole group of fields and look
// at ok() once. The fields of every status and details reply are read with
// it, so that their parsers have no bounds check of their own to get wrong;
// only the frame (PacketFrame) and the split header (SplitReply), a few
// fixed bytes each, check their lengths themselves.
class FieldReader {
public:
    FieldReader(QByteArrayView packet, qsizetype from) : m_packet(packet), m_pos(from) {}

    bool ok() const { return m_ok; }
    bool atEnd() const { return m_pos >= m_packet.size(); }

    int byte();
    quint64 littleEndian(int bytes);
    // The four bytes of an IEEE 754 single, as every engine of the game
    // writes it.
    float float32();

    // The bytes up to the next zero byte, which is skipped, as the program
    // keeps a reply's text (ReplyText::kept). A text with no zero
    // byte before the end of the packet is a failed read.
    QString text();
    // The same as bytes, undecoded.
    QByteArrayView rawText();

private:
    bool take(qsizetype n);

    QByteArrayView m_packet;
    qsizetype m_pos;
    bool m_ok = true;
};
