#include "linewriter.h"

#include "codepage.h"

#include <QIODevice>

namespace {
constexpr qsizetype kFlushAt = 256 * 1024;
}

LineWriter::LineWriter(QIODevice *device) : m_device(device) {
    m_buffer.reserve(kFlushAt + 4096);
}

LineWriter::~LineWriter() {
    flushBuffer();
}

void LineWriter::flushBuffer() {
    qsizetype done = 0;
    while (m_ok && done < m_buffer.size()) {
        const qint64 written = m_device->write(m_buffer.constData() + done, m_buffer.size() - done);
        if (written <= 0) {
            m_ok = false;
            m_error = m_device->errorString();
            break;
        }
        // A short write is followed by one more try, which fails with the
        // system's reason (a full disk, a file too large) if there is one.
        done += written;
    }
    m_buffer.clear();
}

void LineWriter::writeRaw(QByteArrayView bytes) {
    if (!m_ok || bytes.isEmpty())
        return;
    m_buffer.append(bytes.data(), bytes.size());
    if (m_buffer.size() >= kFlushAt)
        flushBuffer();
}

void LineWriter::writeLine(QByteArrayView bytes) {
    writeRaw(bytes);
    writeRaw("\r\n");
}

void LineWriter::writeText(QStringView text) {
    writeLine(CodePage::encode(text));
}

bool LineWriter::ok() {
    flushBuffer();
    return m_ok;
}
