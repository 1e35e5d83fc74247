// SPDX-License-Identifier: GPL-3.0-or-later
// What the file system of each platform does to a load and a save: the
// replacement in one step and the hard-linked backup, the read-only mark, a
// file another program holds, drive letters and names outside the code page,
// links and shortcuts. The Windows cases run under Wine in the Windows build's
// suite.

#include "core/favfile/favfileformat.h"
#include "core/favfile/favouritesfile.h"
#include "core/favfile/gamepaths.h"
#include "core/text/atomicfile.h"
#include "core/text/filechecks.h"
#include "core/text/linewriter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/stat.h>
#endif

Q_DECLARE_METATYPE(ServerEntries)

using namespace FavFile;

namespace {

const ServerEntries kRows{{"1.1.1.1", "27015", "First"}, {"2.2.2.2", "27016", "Second"}};

// Which file a name reaches: the same for two hard links of one file, new for
// a file renamed into its place.
QByteArray identityOf(const QString &path) {
#ifdef Q_OS_WIN
    const HANDLE file =
        CreateFileW(QDir::toNativeSeparators(path).toStdWString().c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(file, &info);
    CloseHandle(file);
    if (!known)
        return {};
    return QByteArray::number(quint64(info.dwVolumeSerialNumber)) + ':' +
           QByteArray::number((quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow);
#else
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return QByteArray::number(quint64(info.st_dev)) + ':' +
           QByteArray::number(quint64(info.st_ino));
#endif
}

QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// favsvrs.dat holding `rows` as favourites, as the game writes it.
QByteArray favourites(const ServerEntries &rows) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        LineWriter out(&buffer);
        out.writeLine("{");
        for (const ServerEntry &row : rows)
            FavFile::writeServerBlock(out, row, u"1", QStringLiteral("1.1.0.4"));
        out.writeLine("}");
        if (!out.ok())
            qFatal("writing to memory failed");
    }
    return buffer.data();
}

// The names left in a folder, scratch files of a save included.
QStringList entries(const QString &folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

class PlatformFilesTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void saveReplacesTheFileInOneStepAndKeepsTheOldOneAsTheBackup();
    void readOnlyMarkIsRespectedOnTheGamesFileOnly();
    void fileHeldWithoutSharingIsReportedAndNothingIsLost();
    void loadAndSaveInFoldersOfEveryForm_data();
    void loadAndSaveInFoldersOfEveryForm();
    void gameFolderAtTheRootOfADrive();
    void linkToTheFileIsWrittenThrough();
    void shortcutBesideTheFileIsLeftAlone();
    void favouritesFileIsTheSameBytesFromEveryBuild();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void PlatformFilesTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void PlatformFilesTest::saveReplacesTheFileInOneStepAndKeepsTheOldOneAsTheBackup() {
    const QString favs = path("favsvrs.dat");
    const QByteArray old = favourites({});
    QVERIFY(writeAll(favs, old));
    const SplitResult s = split(favs, path("tempsvrs.dat"), "1.1.0.4");
    QVERIFY(s.result);
    const QByteArray oldFile = identityOf(favs);
    QVERIFY(!oldFile.isEmpty());

    QVERIFY(rebuild(favs, path("tempsvrs.dat"), kRows, s.saveVersion, path("favsvrs.bak")));

    // The new file was renamed into place, and the backup is the old file
    // itself under a second name: no copy was made, and no moment passed in
    // which favsvrs.dat was missing or half written.
    QVERIFY(identityOf(favs) != oldFile);
    QCOMPARE(identityOf(path("favsvrs.bak")), oldFile);
    QCOMPARE(readAll(path("favsvrs.bak")), old);
    QVERIFY(readAll(favs).contains("\"Second\""));
    QCOMPARE(entries(m_dir->path()), (QStringList{"favsvrs.bak", "favsvrs.dat", "tempsvrs.dat"}));

    // The next save turns the backup over to the file it replaces in turn.
    const QByteArray secondFile = identityOf(favs);
    const QByteArray second = readAll(favs);
    QVERIFY(rebuild(favs, path("tempsvrs.dat"), {}, s.saveVersion, path("favsvrs.bak")));
    QCOMPARE(identityOf(path("favsvrs.bak")), secondFile);
    QCOMPARE(readAll(path("favsvrs.bak")), second);
}

void PlatformFilesTest::readOnlyMarkIsRespectedOnTheGamesFileOnly() {
    const QString favs = path("favsvrs.dat");
    const QByteArray old = favourites({kRows[0]});
    QVERIFY(writeAll(favs, old));
    const SplitResult s = split(favs, path("tempsvrs.dat"), "1.1.0.4");
    QVERIFY(s.result);
    QVERIFY(QFile::setPermissions(favs, QFileDevice::ReadOwner | QFileDevice::ReadUser |
                                            QFileDevice::ReadGroup | QFileDevice::ReadOther));
#ifdef Q_OS_WIN
    // The mark is the file's read-only attribute, as Explorer sets it.
    QVERIFY(GetFileAttributesW(QDir::toNativeSeparators(favs).toStdWString().c_str()) &
            FILE_ATTRIBUTE_READONLY);
#endif

    const FileResult r =
        rebuild(favs, path("tempsvrs.dat"), kRows, s.saveVersion, path("favsvrs.bak"));
    QVERIFY(!r);
    QCOMPARE(r.path, favs);
    QCOMPARE(readAll(favs), old);
    QVERIFY(isMarkedReadOnly(favs));
    QVERIFY(!QFile::exists(path("favsvrs.bak")));

    // The program's own scratch file is replaced and removed whatever its
    // mark, as POSIX does by itself and Windows only when told.
    const QString scratch = path("tempsvrs.dat");
    QVERIFY(QFile::setPermissions(scratch, QFileDevice::ReadOwner));
    QVERIFY(writeWholeFile(scratch, AtomicFile::Durability::Scratch,
                           [](LineWriter &out) { out.writeLine("{"); }));
    QCOMPARE(readAll(scratch), QByteArray("{\r\n"));
    QVERIFY(QFile::setPermissions(scratch, QFileDevice::ReadOwner));
    QVERIFY(removeOwnFile(scratch));
    QVERIFY(!QFile::exists(scratch));
    QCOMPARE(entries(m_dir->path()), QStringList{"favsvrs.dat"});
}

void PlatformFilesTest::fileHeldWithoutSharingIsReportedAndNothingIsLost() {
#ifndef Q_OS_WIN
    QSKIP("POSIX has no share modes: a file open in another program can still be replaced.");
#else
    const QString favs = path("favsvrs.dat");
    const QByteArray old = favourites({kRows[0]});
    QVERIFY(writeAll(favs, old));
    const SplitResult s = split(favs, path("tempsvrs.dat"), "1.1.0.4");
    QVERIFY(s.result);
    const QByteArray scratch = readAll(path("tempsvrs.dat"));

    // As the game, or a virus scanner, may hold it: open, sharing nothing.
    const HANDLE held = CreateFileW(QDir::toNativeSeparators(favs).toStdWString().c_str(),
                                    GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    QVERIFY(held != INVALID_HANDLE_VALUE);
    const FileResult r =
        rebuild(favs, path("tempsvrs.dat"), kRows, s.saveVersion, path("favsvrs.bak"));
    CloseHandle(held);

    QVERIFY(!r);
    // The message names the file in the way and why, in the system's words.
    QCOMPARE(r.path, favs);
    QVERIFY2(!r.reason.isEmpty(), "no reason given");
    QCOMPARE(readAll(favs), old);
    QCOMPARE(readAll(path("tempsvrs.dat")), scratch);
    QCOMPARE(entries(m_dir->path()), (QStringList{"favsvrs.dat", "tempsvrs.dat"}));

    // Once the other program lets go, the same save goes through.
    QVERIFY(rebuild(favs, path("tempsvrs.dat"), kRows, s.saveVersion, path("favsvrs.bak")));
    QCOMPARE(readAll(path("favsvrs.bak")), old);
#endif
}

void PlatformFilesTest::loadAndSaveInFoldersOfEveryForm_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("nativeSeparators");
    QTest::newRow("plain") << "Half-Life" << true;
    QTest::newRow("forward slashes as typed") << "Sierra/Half-Life" << false;
    QTest::newRow("blanks and dots") << "Program Files (x86)/Valve. Half-Life" << true;
    // In the ANSI code page of western Windows, but not ASCII.
    QTest::newRow("in the code page") << QStringLiteral("Spiele/Größe") << true;
    // Outside every 8-bit code page: reached only through wide file calls.
    QTest::newRow("outside the code page") << QStringLiteral("Игры/ハーフライフ/Ελληνικά") << true;
}

void PlatformFilesTest::loadAndSaveInFoldersOfEveryForm() {
    QFETCH(QString, folder);
    QFETCH(bool, nativeSeparators);
    QVERIFY(QDir(m_dir->path()).mkpath(folder));
    QString hlPath = GamePaths::storedForm(m_dir->filePath(folder));
    if (!nativeSeparators)
        hlPath = QDir::fromNativeSeparators(hlPath);
#ifdef Q_OS_WIN
    // A drive letter and backslashes, as the folder dialog gives it.
    QVERIFY2(hlPath.size() > 3 && hlPath[1] == QLatin1Char(':'), qPrintable(hlPath));
    if (nativeSeparators)
        QVERIFY(!hlPath.contains(QLatin1Char('/')));
#endif
    const GameFiles files = GameFiles::inFolder(hlPath);
    const QByteArray old = favourites({kRows[0]});
    QVERIFY(writeAll(files.favsPath, old));

    const SplitResult s = split(files.favsPath, files.tempPath, "1.1.0.4", files.loadedPath);
    QVERIFY2(s.result, qPrintable(s.result.path + QStringLiteral(": ") + s.result.reason));
    QCOMPARE(s.favourites, ServerEntries{kRows[0]});
    QVERIFY(rebuild(files.favsPath, files.tempPath, kRows, s.saveVersion, files.backupPath));
    QVERIFY(removeOwnFile(files.tempPath));
    QVERIFY(removeOwnFile(files.loadedPath));

    // Every file sits in the folder the user named, under its own name.
    const QString real = m_dir->filePath(folder);
    QCOMPARE(entries(real), (QStringList{"favsvrs.bak", "favsvrs.dat"}));
    QCOMPARE(readAll(real + QStringLiteral("/favsvrs.bak")), old);
    const SplitResult again = split(files.favsPath, files.tempPath, "1.1.0.4");
    QCOMPARE(again.favourites, kRows);
}

void PlatformFilesTest::gameFolderAtTheRootOfADrive() {
#ifndef Q_OS_WIN
    // The root is stored as empty text and its files are /favsvrs.dat,
    // which tst_prefs checks; writing there needs root.
    QCOMPARE(GameFiles::inFolder(QString()).favsPath, QStringLiteral("/favsvrs.dat"));
    QSKIP("Writing at the root of the file system needs root.");
#else
    // A drive of the test's own: one the test runner lends (under Wine, a
    // drive of the test's prefix), else this test's folder made a drive as
    // `subst` makes one, with the first letter not in use.
    QString drive = qEnvironmentVariable("TALLOWMERE_TEST_DRIVE");
    const QString lent = drive;
    for (char letter = 'T'; letter <= 'Y' && drive.isEmpty(); ++letter) {
        const QString candidate = QString(QLatin1Char(letter)) + QLatin1Char(':');
        if (GetDriveTypeW(QString(candidate + QLatin1Char('\\')).toStdWString().c_str()) !=
            DRIVE_NO_ROOT_DIR)
            continue;
        if (DefineDosDeviceW(0, candidate.toStdWString().c_str(),
                             QDir::toNativeSeparators(m_dir->path()).toStdWString().c_str()))
            drive = candidate;
    }
    if (drive.isEmpty())
        QSKIP("No drive letter could be lent to the test folder.");
    const auto unmap = qScopeGuard([&drive, &lent, this] {
        if (!lent.isEmpty()) {
            for (const char *name : {"favsvrs.dat", "favsvrs.bak", "tempsvrs.dat"})
                removeOwnFile(drive + QLatin1Char('\\') + QLatin1String(name));
            return;
        }
        DefineDosDeviceW(DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE,
                         drive.toStdWString().c_str(),
                         QDir::toNativeSeparators(m_dir->path()).toStdWString().c_str());
    });
    const QString root = lent.isEmpty() ? m_dir->path() : drive + QLatin1Char('\\');

    // The drive root is stored as "T:", and its files are "T:\favsvrs.dat".
    const QString hlPath = GamePaths::storedForm(drive + QLatin1Char('\\'));
    QCOMPARE(hlPath, drive);
    const GameFiles files = GameFiles::inFolder(hlPath);
    QCOMPARE(files.favsPath, drive + QStringLiteral("\\favsvrs.dat"));
    const QByteArray old = favourites({kRows[1]});
    QVERIFY(writeAll(files.favsPath, old));
    const SplitResult s = split(files.favsPath, files.tempPath, "1.1.0.4");
    QVERIFY2(s.result, qPrintable(s.result.reason));
    QVERIFY(rebuild(files.favsPath, files.tempPath, kRows, s.saveVersion, files.backupPath));
    // At the root, under their own names: read through the folder itself.
    const QDir rootDir(root);
    QCOMPARE(readAll(rootDir.filePath("favsvrs.bak")), old);
    QCOMPARE(split(rootDir.filePath("favsvrs.dat"), rootDir.filePath("tempsvrs.dat"), "1.1.0.4")
                 .favourites,
             kRows);
#endif
}

void PlatformFilesTest::linkToTheFileIsWrittenThrough() {
    QVERIFY(QDir(m_dir->path()).mkpath("game"));
    QVERIFY(QDir(m_dir->path()).mkpath("store"));
    const QString favs = path("game/favsvrs.dat");
    const QString real = path("store/favourites.dat");
    const QByteArray old = favourites({kRows[0]});
    QVERIFY(writeAll(real, old));
#ifdef Q_OS_WIN
    // A symbolic link, which the game opens as the file it points to. Windows
    // lets only administrators, or anyone in developer mode, make one.
    if (!CreateSymbolicLinkW(QDir::toNativeSeparators(favs).toStdWString().c_str(),
                             QDir::toNativeSeparators(real).toStdWString().c_str(),
                             SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
        QSKIP(qPrintable(QStringLiteral("No symbolic link could be made here: ") +
                         qt_error_string(int(GetLastError()))));
    // Wine 8 says yes and makes none.
    if (!QFileInfo::exists(favs))
        QSKIP("The system reported a symbolic link made, but made none (as Wine 8 does).");
#else
    QVERIFY(QFile::link(real, favs));
#endif
    QVERIFY(QFileInfo(favs).isSymbolicLink());
    QCOMPARE(linkTarget(favs), real);

    const SplitResult s = split(favs, path("game/tempsvrs.dat"), "1.1.0.4");
    QVERIFY(s.result);
    QVERIFY(
        rebuild(favs, path("game/tempsvrs.dat"), kRows, s.saveVersion, path("game/favsvrs.bak")));
    QVERIFY(QFileInfo(favs).isSymbolicLink());
    QCOMPARE(split(real, path("game/tempsvrs.dat"), "1.1.0.4").favourites, kRows);
    QCOMPARE(readAll(path("game/favsvrs.bak")), old);
    QVERIFY(!QFileInfo(path("game/favsvrs.bak")).isSymbolicLink());
}

void PlatformFilesTest::shortcutBesideTheFileIsLeftAlone() {
#ifndef Q_OS_WIN
    QSKIP("Shortcuts (.lnk) are Windows Explorer's.");
#else
    // Explorer's "Create shortcut" makes "favsvrs.dat.lnk". The game never
    // follows a shortcut: it reads favsvrs.dat itself, and so does the
    // program. The shortcut, and the file it points to, stay as they were.
    QVERIFY(QDir(m_dir->path()).mkpath("store"));
    const QString elsewhere = path("store/favourites.dat");
    const QByteArray kept = favourites({kRows[1]});
    QVERIFY(writeAll(elsewhere, kept));
    const QString shortcut = path("favsvrs.dat.lnk");
    QVERIFY(QFile::link(elsewhere, shortcut));
    QVERIFY(QFileInfo(shortcut).isShortcut());
    const QByteArray shortcutBytes = readAll(shortcut);

    const QString favs = path("favsvrs.dat");
    QCOMPARE(linkTarget(favs), favs);
    QVERIFY(writeAll(favs, favourites({})));
    const SplitResult s = split(favs, path("tempsvrs.dat"), "1.1.0.4");
    QVERIFY(s.result);
    QVERIFY(rebuild(favs, path("tempsvrs.dat"), kRows, s.saveVersion, path("favsvrs.bak")));
    QCOMPARE(split(favs, path("tempsvrs.dat"), "1.1.0.4").favourites, kRows);
    QCOMPARE(readAll(shortcut), shortcutBytes);
    QCOMPARE(readAll(elsewhere), kept);
#endif
}

void PlatformFilesTest::favouritesFileIsTheSameBytesFromEveryBuild() {
#ifdef Q_OS_WIN
    // Windows writes in its ANSI code page; where that is Windows-1252, as on
    // western Windows and in the test's Wine prefix, the file must be the one
    // the Linux build writes.
    if (GetACP() != 1252)
        QSKIP(qPrintable(QStringLiteral("The ANSI code page here is %1, not 1252.").arg(GetACP())));
#endif
    // Names with what the code page holds (accents, the euro sign and the
    // typographic marks of 0x80..0x9F, one of its five unassigned bytes) and
    // what it lacks (written as '?', one per character even outside the BMP).
    const ServerEntries rows{
        {"1.1.1.1", "27015", QStringLiteral("Café Ünter Größe")},
        {"2.2.2.2", "27016", QStringLiteral("€uro – “Ÿes” … ‰ Š")},
        {"3.3.3.3", "27017", QStringLiteral("Control \u0081 \u009D kept")},
        {"4.4.4.4", "27018", QStringLiteral("日本 Сервер \U0001F3AE")},
    };
    const QString favs = path("favsvrs.dat");
    QVERIFY(writeAll(favs, "{\r\n}\r\n"));
    const SplitResult s = split(favs, path("tempsvrs.dat"), "1.1.0.4");
    QVERIFY(s.result);
    QVERIFY(rebuild(favs, path("tempsvrs.dat"), rows, s.saveVersion));
    QFile expected(QStringLiteral(TALLOWMERE_TEST_DATA "/codepage/favsvrs.dat"));
    QVERIFY(expected.open(QIODevice::ReadOnly));
    QCOMPARE(readAll(favs), expected.readAll());
    // And read back the same, but for what became '?'.
    ServerEntries back = rows;
    back[3].name = QStringLiteral("?? ?????? ?");
    QCOMPARE(split(favs, path("tempsvrs.dat"), "1.1.0.4").favourites, back);
}

QTEST_APPLESS_MAIN(PlatformFilesTest)
#include "tst_platformfiles.moc"
