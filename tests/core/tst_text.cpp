// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/text/codepage.h"
#include "core/text/linereader.h"
#include "core/text/linewriter.h"

#include <QBuffer>
#include <QTest>

// Tests of the line reader, the line writer and the single-byte code page used for text files.
class TextTest : public QObject {
    Q_OBJECT
private slots:
    void readsLinesAsTheGameDoes_data();
    void readsLinesAsTheGameDoes();
    void crLfSplitAcrossReadChunks();
    void writerEndsEveryLineWithCrLf();
    void writerKeepsEveryByteAcrossFlushes();
    void everyByteSurvivesDecodeAndEncode();
    void encodeWritesMissingCharactersAsQuestionMark();
};

// Calls readLine until it reports false and returns the lines in order.
static QList<QByteArray> readAll(const QByteArray &bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    LineReader reader(&buffer);
    QList<QByteArray> lines;
    QByteArray line;
    while (reader.readLine(line))
        lines.append(line);
    return lines;
}

// CR ends a line and CR LF ends it only once, while a lone LF is kept as data. A last line without
// an end is still returned, and an empty file gives no line at all.
void TextTest::readsLinesAsTheGameDoes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QByteArray>>("lines");
    using L = QList<QByteArray>;
    QTest::newRow("empty file has no line") << QByteArray() << L{};
    QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << L{"a", "b"};
    QTest::newRow("lone cr ends a line") << QByteArray("a\rb\r") << L{"a", "b"};
    QTest::newRow("lone lf is an ordinary character")
        << QByteArray("{\n}\n") << L{QByteArray("{\n}\n")};
    QTest::newRow("last line without terminator") << QByteArray("a\r\n}") << L{"a", "}"};
    QTest::newRow("empty lines count") << QByteArray("\r\n\r\nx\r\n") << L{"", "", "x"};
    // The first CR ends a, the CR LF after it ends an empty line, and b is returned without an
    // end.
    QTest::newRow("cr cr lf") << QByteArray("a\r\r\nb") << L{"a", "", "b"};
    QTest::newRow("lf before cr lf") << QByteArray("a\n\r\n") << L{QByteArray("a\n")};
    QTest::newRow("nul and high bytes kept")
        << QByteArray("\x00\xff\x81", 3) << L{QByteArray("\x00\xff\x81", 3)};
}

void TextTest::readsLinesAsTheGameDoes() {
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QByteArray>, lines);
    QCOMPARE(readAll(bytes), lines);
}

void TextTest::crLfSplitAcrossReadChunks() {
    // Lines of every length around the reader's chunk size and around four
    // times it, so that CR LF pairs straddle chunk boundaries and lines
    // outgrow a chunk; short lines after them are read from the reused
    // buffer.
    QByteArray bytes;
    QList<QByteArray> expected;
    // Lengths run from four below to four above each size, so line ends fall at every position
    // around a chunk edge.
    for (const qsizetype around : {LineReader::kChunkSize, 4 * LineReader::kChunkSize}) {
        for (qsizetype length = around - 4; length <= around + 4; ++length) {
            const QByteArray line(length, 'x');
            bytes += line + "\r\n";
            expected.append(line);
        }
    }
    // Fifty thousand short lines follow the long ones.
    for (int n = 0; n < 50000; ++n) {
        const QByteArray line = QByteArray::number(n);
        bytes += line + "\r\n";
        expected.append(line);
    }
    QCOMPARE(readAll(bytes), expected);
}

// writeLine adds CR LF after its text and writeText adds none, so the empty writeLine ends the
// encoded text's line. Each non-ASCII character comes out as a single byte.
void TextTest::writerEndsEveryLineWithCrLf() {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    LineWriter writer(&buffer);
    writer.writeLine("{");
    writer.writeText(u"caf\u00e9 \u20ac");
    writer.writeLine("");
    QVERIFY(writer.ok());
    QCOMPARE(buffer.data(), QByteArray("{\r\ncaf\xe9 \x80\r\n\r\n"));
}

void TextTest::writerKeepsEveryByteAcrossFlushes() {
    // Lines of every length up to 3000 bytes and a few writes larger than
    // any buffer, about 5 MB in all: the buffer fills, flushes, grows and
    // is written past many times.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QByteArray expected;
    {
        LineWriter writer(&buffer);
        for (int length = 0; length < 3000; ++length) {
            const QByteArray line(length, char('a' + length % 26));
            writer.writeLine(line);
            expected += line + "\r\n";
            if (length % 1000 == 999) {
                // Every thousandth length adds a raw block of just over 300 KiB with no line end.
                const QByteArray big(300 * 1024 + length, char('0' + length % 10));
                writer.writeRaw(big);
                expected += big;
            }
        }
        QVERIFY(writer.ok());
    }
    // Sizes are compared first, so a mismatch reports two lengths before the contents are checked
    // as a whole.
    QCOMPARE(buffer.data().size(), expected.size());
    QVERIFY(buffer.data() == expected);
}

void TextTest::everyByteSurvivesDecodeAndEncode() {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    // Each of the 256 byte values decodes to exactly one character and encodes back to the same
    // byte.
    const QString text = CodePage::decode(all);
    QCOMPARE(text.size(), 256);
    QCOMPARE(CodePage::encode(text), all);
    QCOMPARE(text.at(0x80), QChar(0x20AC));
    QCOMPARE(text.at(0x81), QChar(0x0081));
    QCOMPARE(text.at(0xE9), QChar(0x00E9));
}

void TextTest::encodeWritesMissingCharactersAsQuestionMark() {
    // A character with no byte in the code page becomes a single '?'.
    QCOMPARE(CodePage::encode(u"a\u4e2db"), QByteArray("a?b"));
    // A character outside the BMP is one character and one '?'.
    QCOMPARE(CodePage::encode(QString::fromUtf8("x\xf0\x9f\x98\x80y")), QByteArray("x?y"));
}

QTEST_APPLESS_MAIN(TextTest)
#include "tst_text.moc"
