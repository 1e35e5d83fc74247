// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/serverlist/entryblocks.h"
#include "core/text/linereader.h"
#include "core/text/linewriter.h"

#include <QBuffer>
#include <QTest>

// Registers ServerEntries with the meta-type system so that read_data can use it as a column type.
Q_DECLARE_METATYPE(ServerEntries)

class EntryBlocksTest : public QObject {
    Q_OBJECT
private slots:
    void blocksRoundTripWhateverTheFieldsHold();
    void read_data();
    void read();
    void crInsideATextCannotShiftTheFields();
};

// Wraps the bytes in a read-only QBuffer and parses them through LineReader, the same path a file
// on disk takes.
static EntryBlocks::ReadResult readBytes(const QByteArray &bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    LineReader in(&buffer);
    return EntryBlocks::read(in);
}

// Writing into a QBuffer should not fail. If it does, qFatal stops the run so that cut-short bytes
// never reach a comparison.
static QByteArray writeEntries(const ServerEntries &entries) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    LineWriter out(&buffer);
    EntryBlocks::write(out, entries);
    if (!out.ok())
        qFatal("writing to memory failed");
    return buffer.data();
}

// The fields hold the very texts the reader reacts to: "{" opens a block, a leading "@" ends the
// read, and empty lines and padded or multibyte values are also included. All of them must come
// back unchanged.
void EntryBlocksTest::blocksRoundTripWhateverTheFieldsHold() {
    const ServerEntries entries = {
        {"1.2.3.4", "27015", "{"},
        {"5.6.7.8", "80", "@x"},
        {"", "", ""},
        {"{", "@", "*Redo buffer"},
        {" 9.9.9.9 ", "027015", QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac\n")},
    };
    const QByteArray bytes = writeEntries(entries);
    // Each entry is a "{" line followed by its address, port and name lines, each ending in CRLF.
    // A name of "{" is read back as the third field, not as a new block.
    QVERIFY(bytes.startsWith("{\r\n1.2.3.4\r\n27015\r\n{\r\n{\r\n5.6.7.8\r\n80\r\n@x\r\n"));
    const EntryBlocks::ReadResult read = readBytes(bytes);
    QVERIFY(read.complete);
    QCOMPARE(read.entries, entries);
}

void EntryBlocksTest::read_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<ServerEntries>("entries");
    QTest::addColumn<bool>("complete");
    // Empty input gives no entries and still counts as complete.
    QTest::newRow("empty") << QByteArray() << ServerEntries{} << true;
    // Lines outside a block, such as "*header", the blank line and "stray", are skipped before the
    // next "{".
    QTest::newRow("stray lines between blocks are passed over")
        << QByteArray("*header\r\n\r\n{\r\na\r\n1\r\nn\r\nstray\r\n{\r\nb\r\n2\r\nm\r\n")
        << ServerEntries{{"a", "1", "n"}, {"b", "2", "m"}} << true;
    QTest::newRow("a line beginning with @ ends the read")
        << QByteArray("{\r\na\r\n1\r\nn\r\n@End of file\r\n{\r\nb\r\n2\r\nm\r\n")
        << ServerEntries{{"a", "1", "n"}} << true;
    // A block that ends before all three fields are read is dropped and clears complete, while the
    // entries read before it are kept.
    QTest::newRow("cut short after one field")
        << QByteArray("{\r\na\r\n1\r\nn\r\n{\r\nb\r\n") << ServerEntries{{"a", "1", "n"}} << false;
    QTest::newRow("cut short after the brace")
        << QByteArray("{\r\na\r\n1\r\nn\r\n{") << ServerEntries{{"a", "1", "n"}} << false;
    // Only a line that is exactly "{" opens a block. After "{ " the three lines count as stray, so
    // nothing is read.
    QTest::newRow("brace with a blank is not a block")
        << QByteArray("{ \r\na\r\n1\r\nn\r\n") << ServerEntries{} << true;
}

void EntryBlocksTest::read() {
    QFETCH(QByteArray, bytes);
    QFETCH(ServerEntries, entries);
    QFETCH(bool, complete);
    const EntryBlocks::ReadResult result = readBytes(bytes);
    QCOMPARE(result.entries, entries);
    QCOMPARE(result.complete, complete);
}

// The CR in the first name comes back as a space. The second entry then still lines up field for
// field, instead of the CR splitting the name over two lines.
void EntryBlocksTest::crInsideATextCannotShiftTheFields() {
    const ServerEntries entries = {{"1.2.3.4", "80", "two\rlines"}, {"5.6.7.8", "90", "next"}};
    const EntryBlocks::ReadResult read = readBytes(writeEntries(entries));
    QCOMPARE(read.entries.size(), 2);
    QCOMPARE(read.entries[0].name, QStringLiteral("two lines"));
    QCOMPARE(read.entries[1], entries[1]);
}

// No QCoreApplication is needed for in-memory buffers.
QTEST_APPLESS_MAIN(EntryBlocksTest)
#include "tst_entryblocks.moc"
