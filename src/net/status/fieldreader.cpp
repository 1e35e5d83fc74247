// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/status/fieldreader.h"

#include "net/status/replytext.h"

#include <QtEndian>

#include <bit>
#include <cstring>

// Gives 0 to 255, or 0 once the reader has failed.
int FieldReader::byte() {
    if (!take(1))
        return 0;
    return static_cast<unsigned char>(m_packet[m_pos - 1]);
}

// take() moves past the field first, so the bytes are read back from m_pos - bytes.
quint64 FieldReader::littleEndian(int bytes) {
    if (!take(bytes))
        return 0;
    const char *at = m_packet.data() + m_pos - bytes;
    switch (bytes) {
    case 1:
        return static_cast<unsigned char>(*at);
    case 2:
        return qFromLittleEndian<quint16>(at);
    case 4:
        return qFromLittleEndian<quint32>(at);
    case 8:
        return qFromLittleEndian<quint64>(at);
    }
    // No reply has a field of another width: asking for one is a reader's
    // mistake, and fails the read rather than guess.
    m_ok = false;
    return 0;
}

float FieldReader::float32() {
    // A failed read gives all-zero bits, which is 0.0f.
    return std::bit_cast<float>(quint32(littleEndian(4)));
}

QString FieldReader::text() {
    const QByteArrayView bytes = rawText();
    // Decoding happens only after a successful rawText, so a failed text is always empty.
    return m_ok ? ReplyText::kept(bytes) : QString();
}

QByteArrayView FieldReader::rawText() {
    if (!m_ok)
        return {};
    const qsizetype left = m_packet.size() - m_pos;
    // With no bytes left there is nothing to search, and memchr is not called.
    const void *zero = left > 0 ? std::memchr(m_packet.data() + m_pos, 0, size_t(left)) : nullptr;
    if (!zero) {
        m_ok = false;
        return {};
    }
    const qsizetype length = static_cast<const char *>(zero) - (m_packet.data() + m_pos);
    const QByteArrayView bytes = m_packet.sliced(m_pos, length);
    // The position also moves past the zero byte: at "ab\0c" the text is "ab" and the next read
    // starts at "c".
    m_pos += length + 1;
    return bytes;
}

bool FieldReader::take(qsizetype n) {
    // Once m_ok is false, every later take fails, whatever n is.
    if (!m_ok || m_packet.size() - m_pos < n) {
        m_ok = false;
        return false;
    }
    m_pos += n;
    return true;
}
