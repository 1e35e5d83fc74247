#include "core/favfile/folderlock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// One copy of the program at a time on a game folder: a running copy keeps
// it for as long as it runs, and a copy that died leaves nothing in the way.
class FolderLockTest : public QObject {
    Q_OBJECT
public:
    enum class Holder {
        Nobody,
        ThisProcess,
        ThisProcessLongAgo,
        RunningCopy,
        RunningCopyLongAgo,
        KilledCopy,
        UnnamedLongAgo,
        UnnamedJustNow,
        GarbledLongAgo,
        MissingFolder,
    };
    Q_ENUM(Holder)

private slots:
    void take_data();
    void take();
    void releaseHandsTheFolderToTheNextCopy();
};

Q_DECLARE_METATYPE(FolderLock::Outcome)

namespace {

QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Makes the lock file look as if it was written two hours ago.
void age(const QString &path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-7200),
                             QFileDevice::FileModificationTime));
}

// Another process that takes the lock as a copy of the program does.
std::unique_ptr<QProcess> startCopy(const QString &lockPath) {
    auto child = std::make_unique<QProcess>();
    child->start(QStringLiteral(TALLOWMERE_LOCKCHILD), {lockPath});
    if (!child->waitForStarted())
        return nullptr;
    while (!child->canReadLine()) {
        if (!child->waitForReadyRead(30000))
            return nullptr;
    }
    if (child->readLine() != "taken\n")
        return nullptr;
    return child;
}

} // namespace

void FolderLockTest::take_data() {
    QTest::addColumn<Holder>("holder");
    QTest::addColumn<FolderLock::Outcome>("expected");
    using O = FolderLock::Outcome;
    QTest::newRow("nobody") << Holder::Nobody << O::Taken;
    QTest::newRow("this process") << Holder::ThisProcess << O::HeldElsewhere;
    QTest::newRow("this process, hours ago") << Holder::ThisProcessLongAgo << O::HeldElsewhere;
    QTest::newRow("a running copy") << Holder::RunningCopy << O::HeldElsewhere;
    QTest::newRow("a running copy, hours ago") << Holder::RunningCopyLongAgo << O::HeldElsewhere;
    QTest::newRow("a killed copy") << Holder::KilledCopy << O::Taken;
    QTest::newRow("a lock cut short, hours ago") << Holder::UnnamedLongAgo << O::Taken;
    // Another copy may be writing it at this moment.
    QTest::newRow("a lock cut short, just now") << Holder::UnnamedJustNow << O::HeldElsewhere;
    QTest::newRow("a garbled lock, hours ago") << Holder::GarbledLongAgo << O::Taken;
    QTest::newRow("no such folder") << Holder::MissingFolder << O::Unavailable;
}

void FolderLockTest::take() {
    QFETCH(Holder, holder);
    QFETCH(FolderLock::Outcome, expected);
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("tallowmere.lock"));

    FolderLock other;
    std::unique_ptr<QProcess> copy;
    switch (holder) {
    case Holder::Nobody:
        break;
    case Holder::ThisProcess:
    case Holder::ThisProcessLongAgo:
        QCOMPARE(other.take(path), FolderLock::Outcome::Taken);
        if (holder == Holder::ThisProcessLongAgo)
            age(path);
        break;
    case Holder::RunningCopy:
    case Holder::RunningCopyLongAgo:
    case Holder::KilledCopy:
        copy = startCopy(path);
        QVERIFY(copy);
        if (holder == Holder::RunningCopyLongAgo)
            age(path);
        if (holder == Holder::KilledCopy) {
            copy->kill();
            QVERIFY(copy->waitForFinished());
            // Killed, it could not clean up after itself.
            QVERIFY(QFile::exists(path));
        }
        break;
    case Holder::UnnamedLongAgo:
    case Holder::UnnamedJustNow:
        writeFile(path, QByteArray());
        if (holder == Holder::UnnamedLongAgo)
            age(path);
        break;
    case Holder::GarbledLongAgo:
        writeFile(path, "a\nb\n");
        age(path);
        break;
    case Holder::MissingFolder:
        path = dir.filePath(QStringLiteral("gone/tallowmere.lock"));
        break;
    }
    const QByteArray before = readFile(path);

    FolderLock lock;
    QCOMPARE(lock.take(path), expected);
    QCOMPARE(lock.isHeld(), expected == FolderLock::Outcome::Taken);
    if (expected == FolderLock::Outcome::Taken) {
        // The file now names this process, which a later copy checks.
        qint64 pid = 0;
        QVERIFY(QLockFile(path).getLockInfo(&pid, nullptr, nullptr));
        QCOMPARE(pid, QCoreApplication::applicationPid());
        lock.release();
        QVERIFY(!QFile::exists(path));
    } else if (expected == FolderLock::Outcome::HeldElsewhere) {
        // The holder's lock is left exactly as it was.
        QCOMPARE(readFile(path), before);
    }

    if (copy && copy->state() == QProcess::Running) {
        copy->closeWriteChannel();
        QVERIFY(copy->waitForFinished());
        QCOMPARE(copy->exitCode(), 0);
        QVERIFY(!QFile::exists(path));
    }
}

void FolderLockTest::releaseHandsTheFolderToTheNextCopy() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tallowmere.lock"));
    FolderLock first;
    FolderLock second;
    QCOMPARE(first.take(path), FolderLock::Outcome::Taken);
    // Loading the same folder again within one run keeps the lock.
    QCOMPARE(first.take(path), FolderLock::Outcome::Taken);
    QVERIFY(first.isHeld());
    QCOMPARE(second.take(path), FolderLock::Outcome::HeldElsewhere);
    first.release();
    QVERIFY(!first.isHeld());
    QVERIFY(!QFile::exists(path));
    QCOMPARE(second.take(path), FolderLock::Outcome::Taken);
    QCOMPARE(first.take(path), FolderLock::Outcome::HeldElsewhere);
}

QTEST_GUILESS_MAIN(FolderLockTest)
#include "tst_folderlock.moc"
