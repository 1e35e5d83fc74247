// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <vector>

class QIODevice;

// Writes lines ended by CR LF, the only line end the program ever writes.
//
// The writer keeps its own buffer and checks every write it hands to the
// device, which should be opened Unbuffered: a file device's own buffer
// reports a write cut short by a full disk as success, and QSaveFile then
// commits the truncated file. The first failure is remembered and later
// writes are skipped, so a caller checks ok() once at the end; ok() also
// writes out what is still buffered.
class LineWriter {
public:
    explicit LineWriter(QIODevice *device);
    ~LineWriter();
    LineWriter(const LineWriter &) = delete;
    LineWriter &operator=(const LineWriter &) = delete;

    void writeLine(QByteArrayView bytes);
    // Encodes the text in the code page first.
    void writeText(QStringView text);
    // Writes bytes exactly as given, with no line end added.
    void writeRaw(QByteArrayView bytes);

    // Writes out the buffer; false when any write so far has failed.
    bool ok();
    // Whether a write has failed already, without writing out the buffer.
    bool failed() const { return !m_ok; }
    QString errorString() const { return m_error; }

private:
    void flushBuffer();
    void writeThrough(const char *data, std::size_t size);
    bool grow(std::size_t more);

    QIODevice *m_device;
    std::vector<char> m_buffer;
    std::size_t m_used = 0;
    bool m_flushed = false;
    QString m_error;
    bool m_ok = true;
};
