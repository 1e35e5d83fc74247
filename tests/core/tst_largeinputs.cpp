// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/favfile/favfileformat.h"
#include "core/favfile/favouritesfile.h"
#include "core/serverlist/entryblocks.h"
#include "core/text/linereader.h"
#include "core/text/linewriter.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// Inputs far larger than any real game folder holds: the program streams
// them, so memory grows with what it keeps (the favourites), not with the
// file.
class LargeInputsTest : public QObject {
    Q_OBJECT
private slots:
    void favouritesFileOf200Megabytes();
    void singleLineOf50Megabytes();
    void listFileOfAMillionEntries();
};

namespace {

#if defined(__SANITIZE_ADDRESS__)
// Set when the build uses AddressSanitizer, which GCC signals with __SANITIZE_ADDRESS__ and Clang
// through __has_feature; it turns off the memory bound below.
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Peak resident size of this process so far, in bytes (0 where unknown).
qint64 peakResident() {
    // The file exists only on Linux, so elsewhere the open fails and 0 means unknown.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // VmHWM is given in kB, so "VmHWM:  2048 kB" yields 2048 * 1024 bytes.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}

QByteArray serverBlock(int n, bool favourite) {
    QByteArray block;
    QBuffer buffer(&block);
    buffer.open(QIODevice::WriteOnly);
    LineWriter out(&buffer);
    FavFile::writeServerBlock(
        out,
        {QStringLiteral("10.%1.%2.%3").arg(n >> 16).arg((n >> 8) & 255).arg(n & 255),
         QStringLiteral("27015"), QStringLiteral("Server %1").arg(n)},
        favourite ? u"1" : u"0", u"1.1.0.4");
    if (!out.ok())
        qFatal("writing to memory failed");
    return block;
}

} // namespace

void LargeInputsTest::favouritesFileOf200Megabytes() {
    QTemporaryDir dir;
    const QString favs = dir.filePath("favsvrs.dat");
    const QString temp = dir.filePath("tempsvrs.dat");
    qint64 favourites = 0;
    {
        QFile file(favs);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\r\n");
        QByteArray chunk;
        // Stops once the written file plus the pending chunk reach 200 MiB. Chunks are flushed
        // past 4 MiB, so the test itself never holds the whole file.
        for (int n = 0; file.size() + chunk.size() < 200LL * 1024 * 1024; ++n) {
            // Every tenth block is a favourite, and favourites counts them by adding the bool as 0
            // or 1.
            const bool favourite = n % 10 == 0;
            favourites += favourite;
            chunk += serverBlock(n, favourite);
            if (chunk.size() > 4 * 1024 * 1024) {
                file.write(chunk);
                chunk.clear();
            }
        }
        // The scope ends after the closing brace, which closes the file before its size is read.
        file.write(chunk);
        file.write("}\r\n");
    }
    const qint64 size = QFileInfo(favs).size();
    QVERIFY(size >= 200LL * 1024 * 1024);

    // VmHWM only rises, so the growth counts only memory beyond the peak already reached while
    // writing.
    const qint64 before = peakResident();
    const FavFile::WholeCheck check = FavFile::checkWhole(favs);
    QVERIFY(check.whole);
    const FavFile::SplitResult split = FavFile::split(favs, temp, "1.1.0.4");
    QVERIFY(split.result);
    QCOMPARE(split.favourites.size(), favourites);
    QVERIFY(FavFile::rebuild(favs, temp, split.favourites, split.saveVersion));
    // Spans checkWhole, split and rebuild together, because each one must stream rather than load
    // the file.
    const qint64 grown = peakResident() - before;
    qInfo("200 MB file, %lld favourites: peak memory grew by %lld MB", favourites,
          grown / (1024 * 1024));
    // AddressSanitizer keeps freed memory in quarantine, so the resident size
    // says nothing about what the program holds in such a build.
    if (before > 0 && !kAddressSanitizer)
        QVERIFY2(grown < size / 4, qPrintable(QString::number(grown)));
    // Nothing is lost: same size, favourites moved to the end.
    QCOMPARE(QFileInfo(favs).size(), size);
}

void LargeInputsTest::singleLineOf50Megabytes() {
    QTemporaryDir dir;
    const QString favs = dir.filePath("favsvrs.dat");
    // One 50 MiB line with no break inside it, placed before a single favourite block.
    const QByteArray huge(50 * 1024 * 1024, 'x');
    {
        QFile file(favs);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\r\n" + huge + "\r\n" + serverBlock(1, true) + "}\r\n");
    }
    const FavFile::SplitResult split = FavFile::split(favs, dir.filePath("tempsvrs.dat"), "v");
    QVERIFY(split.result);
    QCOMPARE(split.favourites.size(), 1);
    QFile temp(dir.filePath("tempsvrs.dat"));
    QVERIFY(temp.open(QIODevice::ReadOnly));
    // The scratch file keeps the header and the huge line intact, and the favourite block alone is
    // taken out.
    QVERIFY(temp.readAll() == "{\r\n" + huge + "\r\n");
}

void LargeInputsTest::listFileOfAMillionEntries() {
    QByteArray bytes = "*list\r\n";
    // About 40 MiB covers a million blocks of about 30 to 35 bytes each, so the buffer is never
    // reallocated while filling.
    bytes.reserve(40 * 1024 * 1024);
    for (int n = 0; n < 1000000; ++n)
        bytes += "{\r\n10." + QByteArray::number(n) + "\r\n27015\r\nServer\r\n";
    bytes += "@End of file\r\n";
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    LineReader in(&buffer);
    QByteArray first;
    // The "*list" header is consumed first, and EntryBlocks::read starts at the first block.
    QVERIFY(in.readLine(first));
    // Only the read is measured, since the input was already built in memory.
    const qint64 before = peakResident();
    const EntryBlocks::ReadResult read = EntryBlocks::read(in);
    const qint64 grown = peakResident() - before;
    QVERIFY(read.complete);
    QCOMPARE(read.entries.size(), 1000000);
    // The last block is n = 999999, which shows that no entry was dropped or merged.
    QCOMPARE(read.entries.last().address, QStringLiteral("10.999999"));
    qInfo("a million entries (%lld MB of file): memory grew by %lld MB",
          static_cast<long long>(bytes.size() / (1024 * 1024)), grown / (1024 * 1024));
}

// Needs no application object, because nothing here uses an event loop.
QTEST_APPLESS_MAIN(LargeInputsTest)
#include "tst_largeinputs.moc"
