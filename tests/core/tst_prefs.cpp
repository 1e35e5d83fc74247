// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/prefs/folderchoice.h"
#include "core/prefs/prefschoice.h"
#include "core/prefs/versionpattern.h"
#include "core/settings/settingsstore.h"
#include "testsettingsstore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

// Qt Test fixture for the preference helpers. Each slot ending in _data fills a table, and QTest
// runs the slot of the same name without the suffix once per row. That slot reads the row's
// columns with QFETCH or compares against one with QTEST.
class PrefsTest : public QObject {
    Q_OBJECT
private slots:
    void versionPattern_data();
    void versionPattern();
    void driveRootsKeepOneSeparator_data();
    void driveRootsKeepOneSeparator();
    void storedTextIsTidiedToAListPath_data();
    void storedTextIsTidiedToAListPath();
    void listStartsOnTheNearestExistingFolder_data();
    void listStartsOnTheNearestExistingFolder();
    void driveHoldingAFolderIsTheLongestRootAboveIt_data();
    void driveHoldingAFolderIsTheLongestRootAboveIt();
    void branchHoldsTheWayDownAndEverythingBelow_data();
    void branchHoldsTheWayDownAndEverythingBelow();
    void systemVolumesAreNotOfferedAsDrives_data();
    void systemVolumesAreNotOfferedAsDrives();
    void theUsersHomeLiesOnAnOfferedDrive();
    void storingSaysWhetherTheFolderMoved_data();
    void storingSaysWhetherTheFolderMoved();
};

// The accepted form is exactly four ASCII digits, one per part, joined by three dots, seven
// characters in all. The rows probe each way of breaking that form, including texts of the right
// length with digits and dots out of place.
void PrefsTest::versionPattern_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matches");
    QTest::newRow("1.1.0.4") << "1.1.0.4" << true;
    QTest::newRow("all nines") << "9.9.9.9" << true;
    QTest::newRow("all noughts") << "0.0.0.0" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("two digits in a part") << "1.1.0.10" << false;
    QTest::newRow("three parts") << "1.1.0" << false;
    QTest::newRow("five parts") << "1.1.0.4.2" << false;
    // Seven characters, the same length as a valid version, so length alone cannot reject it; the
    // dots fall between the wrong characters.
    QTest::newRow("seven characters, digits in the wrong places") << "11.0.41" << false;
    QTest::newRow("commas") << "1,1,0,4" << false;
    QTest::newRow("seven dots") << "......." << false;
    QTest::newRow("seven digits") << "1110400" << false;
    QTest::newRow("letter first") << "a.1.0.4" << false;
    QTest::newRow("letter last") << "1.1.0.x" << false;
    QTest::newRow("leading blank") << " 1.1.0.4" << false;
    QTest::newRow("trailing blank") << "1.1.0.4 " << false;
    QTest::newRow("blank in place of a digit") << "1. .0.4" << false;
    // Only 0 to 9 go into the file the game reads.
    QTest::newRow("Arabic-Indic digit") << QStringLiteral("1.1.0.\u0664") << false;
    QTest::newRow("full-width digit") << QStringLiteral("1.1.0.\uFF14") << false;
    QTest::newRow("superscript digit") << QStringLiteral("1.1.0.\u00B2") << false;
}

// QTEST compares the result with the current row's matches column, so one body serves every row
// above.
void PrefsTest::versionPattern() {
    QFETCH(QString, text);
    QTEST(VersionPattern::matches(text), "matches");
}

// stored is the text kept in settings and listPath the form the folder list shows. game and
// favourites are the full paths of two files joined onto it; the root rows check that joining
// never doubles the separator.
void PrefsTest::driveRootsKeepOneSeparator_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("listPath");
    QTest::addColumn<QString>("game");
    QTest::addColumn<QString>("favourites");
#ifdef Q_OS_WIN
    QTest::newRow("drive root") << "C:"
                                << "C:\\"
                                << "C:\\hl.exe"
                                << "C:\\favsvrs.dat";
    QTest::newRow("other drive") << "D:"
                                 << "D:\\"
                                 << "D:\\hl.exe"
                                 << "D:\\favsvrs.dat";
    QTest::newRow("folder") << "C:\\Sierra\\Half-Life"
                            << "C:\\Sierra\\Half-Life"
                            << "C:\\Sierra\\Half-Life\\hl.exe"
                            << "C:\\Sierra\\Half-Life\\favsvrs.dat";
#else
    // The filesystem root is kept as empty text and listed as a single slash; joining then gives
    // /hl.exe, not //hl.exe.
    QTest::newRow("root") << ""
                          << "/"
                          << "/hl.exe"
                          << "/favsvrs.dat";
    QTest::newRow("folder") << "/games/Half-Life"
                            << "/games/Half-Life"
                            << "/games/Half-Life/hl.exe"
                            << "/games/Half-Life/favsvrs.dat";
    QTest::newRow("folder on a mounted volume") << "/media/usb"
                                                << "/media/usb"
                                                << "/media/usb/hl.exe"
                                                << "/media/usb/favsvrs.dat";
#endif
}

// Round trip in three steps: stored text to list path, list path to file paths, and list path back
// to the stored text.
void PrefsTest::driveRootsKeepOneSeparator() {
    QFETCH(QString, stored);
    QFETCH(QString, listPath);
    QCOMPARE(FolderChoice::listPath(stored), listPath);
    QTEST(FolderChoice::fileIn(listPath, QStringLiteral("hl.exe")), "game");
    QTEST(FolderChoice::fileIn(listPath, QStringLiteral("favsvrs.dat")), "favourites");
    // Confirming the folder that was stored stores the very same text, so
    // the same root chosen again is no change of folder.
    QCOMPARE(FolderChoice::storedPath(listPath), stored);
}

// Text that reaches the store with other separators, a trailing one or a doubled one is turned by
// listPath into the tidy native form. A final separator is kept only when the path is a root.
void PrefsTest::storedTextIsTidiedToAListPath_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("listPath");
#ifdef Q_OS_WIN
    QTest::newRow("root with its backslash") << "C:\\"
                                             << "C:\\";
    QTest::newRow("forward slashes") << "C:/Sierra/Half-Life"
                                     << "C:\\Sierra\\Half-Life";
    QTest::newRow("trailing backslash") << "C:\\Sierra\\Half-Life\\"
                                        << "C:\\Sierra\\Half-Life";
#else
    QTest::newRow("root written with its slash") << "/"
                                                 << "/";
    QTest::newRow("trailing slash") << "/games/Half-Life/"
                                    << "/games/Half-Life";
    // Repeated separators inside a path collapse to one.
    QTest::newRow("doubled slash") << "/games//Half-Life"
                                   << "/games/Half-Life";
#endif
}

void PrefsTest::storedTextIsTidiedToAListPath() {
    QFETCH(QString, stored);
    QTEST(FolderChoice::listPath(stored), "listPath");
}

void PrefsTest::listStartsOnTheNearestExistingFolder_data() {
    // Paths below a fresh temporary folder holding games/valve and a file
    // games/hl.exe; "<home>" stands for the home the caller passes.
    QTest::addColumn<bool>("chosen");
    // chosen false means no folder was ever stored; it is passed as an empty optional, not as
    // empty text.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("opens");
    QTest::newRow("never chosen") << false << ""
                                  << "<home>";
    QTest::newRow("existing folder") << true << "games/valve"
                                     << "games/valve";
    // games/cstrike was never made, so startFolder walks up to its nearest existing parent, games.
    QTest::newRow("gone folder") << true << "games/cstrike"
                                 << "games";
    // Walking up covers any number of missing levels: c, b and a are each absent until games/valve
    // is reached.
    QTest::newRow("gone several deep") << true << "games/valve/a/b/c"
                                       << "games/valve";
    // The path exists but names a file, which a folder list cannot open, so the folder holding it
    // is used instead.
    QTest::newRow("a file") << true << "games/hl.exe"
                            << "games";
    // A relative path is not resolved against any folder; the home passed in is used, as for a
    // folder never chosen.
    QTest::newRow("relative text") << true << "<relative>"
                                   << "<home>";
}

// Builds the tree on disk because startFolder checks what exists. Expected paths go through native
// separators since startFolder answers in that form.
void PrefsTest::listStartsOnTheNearestExistingFolder() {
    QFETCH(bool, chosen);
    QFETCH(QString, stored);
    QFETCH(QString, opens);
    // A second temporary folder stands for home, apart from top, so a fall-back to home cannot be
    // mistaken for a folder found under top.
    QTemporaryDir top;
    QTemporaryDir home;
    QVERIFY(QDir(top.path()).mkpath(QStringLiteral("games/valve")));
    // Opening for writing and closing at once leaves an empty file, enough for games/hl.exe to
    // exist as a file rather than a folder.
    QFile game(top.filePath(QStringLiteral("games/hl.exe")));
    QVERIFY(game.open(QIODevice::WriteOnly));
    game.close();

    const auto native = [](const QString &path) { return QDir::toNativeSeparators(path); };
    std::optional<QString> text;
    // Chosen rows store an absolute native path under top. The relative row stores bare games
    // instead, which names a real folder only when read relative to top.
    if (chosen)
        text = stored == "<relative>" ? QStringLiteral("games") : native(top.filePath(stored));
    const QString expected = opens == "<home>" ? native(home.path()) : native(top.filePath(opens));
    QCOMPARE(FolderChoice::startFolder(text, home.path()), expected);
}

// rootHolding returns the longest root that holds the folder, matching whole path components and,
// on Windows, drive letters in either case. It returns empty text when no root holds the folder.
void PrefsTest::driveHoldingAFolderIsTheLongestRootAboveIt_data() {
    QTest::addColumn<QStringList>("roots");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("drive");
#ifdef Q_OS_WIN
    const QStringList roots{"C:\\", "D:\\"};
    QTest::newRow("folder on C") << roots << "C:\\Sierra\\Half-Life"
                                 << "C:\\";
    QTest::newRow("drive letters in any case") << roots << "d:\\games"
                                               << "D:\\";
    QTest::newRow("root itself") << roots << "D:\\"
                                 << "D:\\";
    QTest::newRow("no drive") << roots << "E:\\games"
                              << "";
#else
    const QStringList roots{"/", "/home", "/media/usb"};
    QTest::newRow("folder on the root") << roots << "/opt/games"
                                        << "/";
    // Both / and /home hold /home/gamer/.wine; /home is the longer and wins.
    QTest::newRow("folder on a volume") << roots << "/home/gamer/.wine"
                                        << "/home";
    QTest::newRow("volume root itself") << roots << "/media/usb"
                                        << "/media/usb";
    // /homework begins with the five characters of /home but is not below it, since the next
    // character is not a separator, so only / holds it.
    QTest::newRow("name that only starts like a volume") << roots << "/homework"
                                                         << "/";
    // With no / among the roots, /opt has no holder and the answer is empty.
    QTest::newRow("no drive") << QStringList{"/home"} << "/opt"
                              << "";
#endif
}

void PrefsTest::driveHoldingAFolderIsTheLongestRootAboveIt() {
    QFETCH(QStringList, roots);
    QFETCH(QString, folder);
    QTEST(FolderChoice::rootHolding(folder, roots), "drive");
}

// contains(root, path) is true when path is the root or lies below it. onBranch(path, root) is
// also true for the folders above the root that lead down to it. The two take their arguments in
// opposite orders.
void PrefsTest::branchHoldsTheWayDownAndEverythingBelow_data() {
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("inside");
    QTest::addColumn<bool>("onBranch");
#ifdef Q_OS_WIN
    QTest::newRow("the drive") << "C:/"
                               << "C:/" << true << true;
    // The root is given with a backslash and the path with forward slashes, so separators are not
    // compared as plain text.
    QTest::newRow("below the drive") << "C:\\"
                                     << "C:/Sierra" << true << true;
    QTest::newRow("another drive") << "C:/"
                                   << "D:/" << false << false;
#else
    QTest::newRow("the volume") << "/home"
                                << "/home" << true << true;
    QTest::newRow("below the volume") << "/home"
                                      << "/home/gamer" << true << true;
    // / is not inside /home but lies on the way down to it.
    QTest::newRow("on the way down") << "/home"
                                     << "/" << false << true;
    QTest::newRow("beside the volume") << "/home"
                                       << "/opt" << false << false;
    QTest::newRow("name that only starts like it") << "/home"
                                                   << "/homework" << false << false;
    // Every absolute path is inside the filesystem root.
    QTest::newRow("everything is below the root") << "/"
                                                  << "/opt/games" << true << true;
#endif
}

void PrefsTest::branchHoldsTheWayDownAndEverythingBelow() {
    QFETCH(QString, root);
    QFETCH(QString, path);
    QTEST(FolderChoice::contains(root, path), "inside");
    QTEST(FolderChoice::onBranch(path, root), "onBranch");
}

// isUserVolume takes a mount point and a filesystem type. The rows have no platform guard, so the
// same answers are expected everywhere. The type alone does not decide: vfat is offered for a USB
// stick but refused at /boot/efi.
void PrefsTest::systemVolumesAreNotOfferedAsDrives_data() {
    QTest::addColumn<QString>("root");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<bool>("offered");
    QTest::newRow("root on an overlay") << "/" << QByteArray("overlay") << true;
    QTest::newRow("home partition") << "/home" << QByteArray("ext4") << true;
    QTest::newRow("USB stick") << "/media/gamer/STICK" << QByteArray("vfat") << true;
    QTest::newRow("network share") << "/mnt/lan" << QByteArray("cifs") << true;
    QTest::newRow("proc") << "/proc" << QByteArray("proc") << false;
    QTest::newRow("shared memory") << "/dev/shm" << QByteArray("tmpfs") << false;
    QTest::newRow("runtime folder") << "/run/user/1000" << QByteArray("tmpfs") << false;
    QTest::newRow("snap image") << "/snap/core22/1234" << QByteArray("squashfs") << false;
    QTest::newRow("EFI partition") << "/boot/efi" << QByteArray("vfat") << false;
    QTest::newRow("cgroups") << "/sys/fs/cgroup" << QByteArray("cgroup2") << false;
}

void PrefsTest::systemVolumesAreNotOfferedAsDrives() {
    QFETCH(QString, root);
    QFETCH(QByteArray, type);
    QTEST(FolderChoice::isUserVolume(root, type), "offered");
}

// Runs against this machine's real mounts: whatever driveRoots returns must include a root holding
// the user's home. On failure the message prints the roots found, joined by spaces.
void PrefsTest::theUsersHomeLiesOnAnOfferedDrive() {
    const QStringList roots = FolderChoice::driveRoots();
    const QString home = QDir::toNativeSeparators(QDir::homePath());
    QVERIFY2(!FolderChoice::rootHolding(home, roots).isEmpty(), qPrintable(roots.join(' ')));
}

void PrefsTest::storingSaysWhetherTheFolderMoved_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("firstRun");
    QTest::addColumn<bool>("moved");
    // On a first run the folder counts as moved even though nothing was stored before.
    QTest::newRow("first run") << "<none>"
                               << "game" << true << true;
    QTest::newRow("same folder") << "game"
                                 << "game" << false << false;
    QTest::newRow("another folder") << "game"
                                    << "other" << false << true;
    // The list shows a root with its separator; the store holds it without.
    QTest::newRow("same root") << "<root>"
                               << "<root>" << false << false;
    QTest::newRow("from a folder to the root") << "game"
                                               << "<root>" << false << true;
}

// Writes the earlier folder, lets PrefsChoice::store save a full set of choices, then reads every
// key back through a fresh store.
void PrefsTest::storingSaysWhetherTheFolderMoved() {
    QFETCH(QString, before);
    QFETCH(QString, folder);
    QFETCH(bool, firstRun);
    QFETCH(bool, moved);
    const TestSettingsStore store;
    QTemporaryDir top;
    // The path as the folder list shows it: native separators, with the root keeping its own
    // separator.
    const auto listPath = [&](const QString &name) {
        return name == "<root>" ? QDir::toNativeSeparators(QDir::rootPath())
                                : QDir::toNativeSeparators(top.filePath(name));
    };
    // The text the store should end up with. For the root this is the first two characters, the
    // drive letter and colon, on Windows, and empty text elsewhere; any other folder is kept as
    // listed.
    const auto storedText = [&](const QString &name) {
#ifdef Q_OS_WIN
        return name == "<root>" ? QDir::rootPath().left(2) : listPath(name);
#else
        return name == "<root>" ? QString() : listPath(name);
#endif
    };
    // Only rows with an earlier folder write one, so the first-run row starts with HLPath absent.
    // This store's scope ends before the choice is stored.
    if (before != "<none>") {
        SettingsStore settings;
        settings.writeSetting(QStringLiteral("HLPath"), storedText(before));
    }

    PrefsChoice choice;
    choice.folder = listPath(folder);
    // The flags go off, on, off, so a key filled from the wrong field reads back wrong.
    choice.checkForGame = false;
    choice.attemptRepair = true;
    choice.addOnEnter = false;
    choice.version = QStringLiteral("1.1.0.8");
    // store reports whether the stored folder changed. A root listed with its separator and stored
    // without it still counts as unchanged.
    QCOMPARE(choice.store(firstRun), moved);

    // A new store reads what store() saved, not anything still held in choice.
    const SettingsStore settings;
    // The <unset> default tells an absent key from a written one, and the value must be the stored
    // form, not the listed path.
    QCOMPARE(settings.readSetting(QStringLiteral("HLPath"), QStringLiteral("<unset>")),
             storedText(folder));
    QCOMPARE(settings.readSetting(QStringLiteral("CheckforHLexe")), QStringLiteral("0"));
    QCOMPARE(settings.readSetting(QStringLiteral("Attemptrepair")), QStringLiteral("1"));
    QCOMPARE(settings.readSetting(QStringLiteral("Addonenter")), QStringLiteral("0"));
    QCOMPARE(settings.readSetting(QStringLiteral("HLVersion")), QStringLiteral("1.1.0.8"));
    // Only a first run is finished here; a later run leaves the key alone.
    QCOMPARE(settings.readSetting(QStringLiteral("FirstRun"), QStringLiteral("<unset>")),
             firstRun ? QStringLiteral("0") : QStringLiteral("<unset>"));
}

QTEST_GUILESS_MAIN(PrefsTest)
#include "tst_prefs.moc"
