// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

// A save killed at any moment leaves favsvrs.dat exactly as it was or
// exactly as the save meant it, never anything in between.
class CrashSafetyTest : public QObject {
    Q_OBJECT
private slots:
    void killedSaveLeavesTheOldOrTheNewFile();
};

// Gives an empty array when the file cannot be opened, so a missing favsvrs.dat matches neither
// the old nor the new content in the trial check below.
static QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncate makes sure a shorter content leaves no tail of the previous one. The size comparison
// fails the test if only part of the bytes was written.
static void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

void CrashSafetyTest::killedSaveLeavesTheOldOrTheNewFile() {
    QTemporaryDir dir;
    const QString favs = dir.filePath("favsvrs.dat");
    const QString temp = dir.filePath("tempsvrs.dat");
    const QString bak = dir.filePath("favsvrs.bak");
    const QString rows = QStringLiteral("10000");

    // The scratch file is an opening brace and 2000 server blocks with no closing line. The old
    // file is that same text plus a marker line and a closing brace, so old and new share a long
    // start and differ only near the end, where a half-done write would show.
    QByteArray scratch = "{\r\n";
    for (int n = 0; n < 2000; ++n)
        scratch +=
            "\tserver\r\n\t{\r\n\t\t\"address\" \"9.9." + QByteArray::number(n) + "\"\r\n\t}\r\n";
    const QByteArray oldContent = scratch + "\told favourites\r\n}\r\n";
    writeFile(temp, scratch);

    // One undisturbed save gives the new content and how long a save takes.
    writeFile(favs, oldContent);
    QElapsedTimer clock;
    clock.start();
    // The child is given the favourites file, the scratch file and the row count. A zero exit code
    // is required before its output is taken as the new content.
    QCOMPARE(QProcess::execute(QStringLiteral(TALLOWMERE_SAVECHILD), {favs, temp, rows}), 0);
    // The 20 ms floor keeps the sleep bound below above zero. For example, a 5 ms run counts as 20
    // ms, which gives a bound of 24 ms.
    const qint64 fullRun = std::max<qint64>(clock.elapsed(), 20);
    const QByteArray newContent = readFile(favs);
    QVERIFY(newContent.startsWith(scratch));
    QVERIFY(newContent.endsWith("}\r\n"));
    // The undisturbed save leaves the whole old file behind as favsvrs.bak.
    QCOMPARE(readFile(bak), oldContent);

    int sawOld = 0;
    int sawNew = 0;
    // A fixed seed makes the kill times the same on every run.
    QRandomGenerator random(20261212);
    for (int trial = 0; trial < 50; ++trial) {
        // Each trial restores the old content and removes the backup, so any backup seen
        // afterwards comes from this trial's child.
        writeFile(favs, oldContent);
        QFile::remove(bak);
        QProcess child;
        child.start(QStringLiteral(TALLOWMERE_SAVECHILD), {favs, temp, rows});
        QVERIFY(child.waitForStarted());
        // The sleep is drawn from 0 up to 120% of the measured run. For a 100 ms run that is 0–119
        // ms, so some kills land before the save ends and some after it.
        QTest::qSleep(random.bounded(static_cast<int>(fullRun * 12 / 10)));
        // QProcess::kill gives the child no chance to finish or clean up, which is the crash being
        // simulated.
        child.kill();
        QVERIFY(child.waitForFinished());

        const QByteArray now = readFile(favs);
        QVERIFY2(now == oldContent || now == newContent,
                 qPrintable(QStringLiteral("trial %1: %2 bytes").arg(trial).arg(now.size())));
        now == oldContent ? ++sawOld : ++sawNew;
        // The backup, when there is one, is the whole old file.
        if (QFile::exists(bak))
            QCOMPARE(readFile(bak), oldContent);
    }
    qInfo("killed saves: %d left the old file, %d the new one", sawOld, sawNew);
}

QTEST_GUILESS_MAIN(CrashSafetyTest)
#include "tst_crashsafety.moc"
