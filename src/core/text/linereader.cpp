// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/text/linereader.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

LineReader::LineReader(QIODevice *device) : m_device(device) {}

bool LineReader::fill() {
    if (m_eof || m_error)
        return false;
    if (m_pos > 0) {
        // The unread rest moves to the front of the same storage. (Removing
        // it from the front would only move the array's start, and the next
        // chunk would then need fresh memory.)
        const qsizetype rest = m_buffer.size() - m_pos;
        char *data = m_buffer.data();
        std::memmove(data, data + m_pos, std::size_t(rest));
        m_buffer.truncate(rest);
        m_pos = 0;
    }
    // No larger than what the device still holds, when it says: a short
    // file or a buffer in memory needs no full-sized chunk.
    qsizetype chunk = kChunkSize;
    if (!m_device->isSequential())
        chunk = std::clamp<qsizetype>(m_device->bytesAvailable(), 1, kChunkSize);
    const qsizetype old = m_buffer.size();
    m_buffer.resize(old + chunk);
    const qint64 got = m_device->read(m_buffer.data() + old, chunk);
    if (got < 0) {
        m_error = true;
        m_buffer.resize(old);
        return false;
    }
    m_buffer.resize(old + got);
    if (got == 0) {
        m_eof = true;
        return false;
    }
    if (m_observer)
        m_observer(QByteArrayView(m_buffer.constData() + old, got));
    return true;
}

bool LineReader::atEnd() {
    while (m_pos >= m_buffer.size()) {
        if (!fill())
            return true;
    }
    return false;
}

bool LineReader::readLine(QByteArray &line) {
    QByteArrayView view;
    if (!readLine(view))
        return false;
    line = view.toByteArray();
    return true;
}

bool LineReader::readLine(QByteArrayView &line) {
    if (m_pos >= m_buffer.size() && atEnd())
        return false;
    qsizetype searchFrom = m_pos;
    for (;;) {
        const char *data = m_buffer.constData();
        const auto *cr = static_cast<const char *>(
            std::memchr(data + searchFrom, '\r', std::size_t(m_buffer.size() - searchFrom)));
        if (cr) {
            qsizetype at = cr - data;
            // A CR at the end of the buffer may be the first half of a CR LF
            // pair: bring in the next chunk before deciding. fill() may move
            // the buffer's contents, so keep the CR as an offset.
            if (at + 1 >= m_buffer.size()) {
                const qsizetype offset = at - m_pos;
                fill();
                at = m_pos + offset;
                data = m_buffer.constData();
            }
            const qsizetype start = m_pos;
            const bool crlf = at + 1 < m_buffer.size() && data[at + 1] == '\n';
            m_pos = at + (crlf ? 2 : 1);
            line = QByteArrayView(data + start, at - start);
            return true;
        }
        const qsizetype scanned = m_buffer.size() - m_pos;
        if (!fill()) {
            // The last line of the file has no terminator.
            line = QByteArrayView(m_buffer.constData() + m_pos, m_buffer.size() - m_pos);
            m_pos = m_buffer.size();
            return scanned > 0;
        }
        searchFrom = m_pos + scanned;
    }
}

QString LineReader::errorString() const {
    return m_device->errorString();
}
