#include "linewriter.h"

#include "codepage.h"

#include <QIODevice>

LineWriter::LineWriter(QIODevice *device) : m_device(device) {}

void LineWriter::writeRaw(QByteArrayView bytes) {
    if (!m_ok || bytes.isEmpty())
        return;
    if (m_device->write(bytes.data(), bytes.size()) != bytes.size())
        m_ok = false;
}

void LineWriter::writeLine(QByteArrayView bytes) {
    writeRaw(bytes);
    writeRaw("\r\n");
}

void LineWriter::writeText(QStringView text) {
    writeLine(CodePage::encode(text));
}

QString LineWriter::errorString() const {
    return m_device->errorString();
}
