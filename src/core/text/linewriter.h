#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

class QIODevice;

// Writes lines ended by CR LF, the only line end the program ever writes.
// The first failed write is remembered; later writes are skipped, so a caller
// checks ok() once at the end.
class LineWriter {
public:
    explicit LineWriter(QIODevice *device);

    void writeLine(QByteArrayView bytes);
    // Encodes the text in the code page first.
    void writeText(QStringView text);
    // Writes bytes exactly as given, with no line end added.
    void writeRaw(QByteArrayView bytes);

    bool ok() const { return m_ok; }
    QString errorString() const;

private:
    QIODevice *m_device;
    bool m_ok = true;
};
