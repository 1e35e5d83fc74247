// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

class QIODevice;

// Reads the lines of a text file as the game and the program's own files
// define them: a line ends at CR or at CR LF, a lone LF is an ordinary
// character, and a last line without a terminator is still a line. The
// terminator is never part of the line. Lines are raw bytes; callers decode
// only what they show.
class LineReader {
public:
    // Bytes read at a time. Small enough to stay in the cache and to be
    // touched once: the chunk's memory is reused for the whole file.
    static constexpr qsizetype kChunkSize = 64 * 1024;

    explicit LineReader(QIODevice *device);

    // Reads the next line into `line`. Returns false at the end of the file or
    // on a read error (see hasError()).
    bool readLine(QByteArray &line);
    // The same without a copy: `line` points into the reader's buffer and is
    // valid until the next call on this reader.
    bool readLine(QByteArrayView &line);

    // True when no further line can be read.
    bool atEnd();

    // Called with every piece read from the device, in order, so that a
    // caller can look at every byte of the file (to fingerprint it) without
    // reading it a second time.
    void setChunkObserver(std::function<void(QByteArrayView)> observer) {
        m_observer = std::move(observer);
    }

    bool hasError() const { return m_error; }
    QString errorString() const;

private:
    bool fill();

    QIODevice *m_device;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_eof = false;
    bool m_error = false;
    std::function<void(QByteArrayView)> m_observer;
};
