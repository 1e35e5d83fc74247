// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/text/linewriter.h"

#include "core/text/codepage.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace {
// Every page of the buffer is fresh memory to touch, which the files
// written at start (the scratch file, the first undo buffer) cannot spare;
// a writer that has filled it once writes much more (a save of tens of
// thousands of favourites), and fewer, larger writes serve it better.
constexpr std::size_t kFirstFlushAt = 32 * 1024;
constexpr std::size_t kFlushAt = 256 * 1024;
} // namespace

LineWriter::LineWriter(QIODevice *device) : m_device(device) {}

LineWriter::~LineWriter() {
    flushBuffer();
}

void LineWriter::writeThrough(const char *data, std::size_t size) {
    std::size_t done = 0;
    while (m_ok && done < size) {
        const qint64 written = m_device->write(data + done, qint64(size - done));
        if (written <= 0) {
            m_ok = false;
            m_error = m_device->errorString();
            break;
        }
        // A short write is followed by one more try, which fails with the
        // system's reason (a full disk, a file too large) if there is one.
        done += std::size_t(written);
    }
}

void LineWriter::flushBuffer() {
    writeThrough(m_buffer.data(), m_used);
    m_flushed = m_flushed || m_used > 0;
    m_used = 0;
}

void LineWriter::writeRaw(QByteArrayView bytes) {
    if (!m_ok || bytes.isEmpty())
        return;
    const std::size_t size = std::size_t(bytes.size());
    if (m_used + size > m_buffer.size() && !grow(size)) {
        flushBuffer();
        if (size > m_buffer.size()) {
            writeThrough(bytes.data(), size);
            return;
        }
    }
    std::memcpy(m_buffer.data() + m_used, bytes.data(), size);
    m_used += size;
}

bool LineWriter::grow(std::size_t more) {
    // The buffer starts small and grows to its full size only for writers
    // that write that much: many writers (a block into memory, a short undo
    // buffer) never do.
    const std::size_t full = m_flushed ? kFlushAt : kFirstFlushAt;
    if (m_buffer.size() >= full || m_used + more > full)
        return false;
    m_buffer.resize(
        std::min(full, std::max({m_buffer.size() * 2, m_used + more, std::size_t(4096)})));
    return true;
}

void LineWriter::writeLine(QByteArrayView bytes) {
    writeRaw(bytes);
    writeRaw("\r\n");
}

void LineWriter::writeText(QStringView text) {
    // Most texts are plain ASCII: those go straight into the buffer.
    bool ascii = true;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (!ascii) {
        writeLine(CodePage::encode(text));
        return;
    }
    if (!m_ok)
        return;
    const std::size_t size = std::size_t(text.size()) + 2;
    if (m_used + size > m_buffer.size() && !grow(size)) {
        flushBuffer();
        if (size > m_buffer.size()) {
            writeLine(CodePage::encode(text));
            return;
        }
    }
    char *to = m_buffer.data() + m_used;
    for (const QChar c : text)
        *to++ = char(c.unicode());
    *to++ = '\r';
    *to = '\n';
    m_used += size;
}

bool LineWriter::ok() {
    flushBuffer();
    return m_ok;
}
