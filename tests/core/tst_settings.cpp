// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings/settings.h"
#include "core/settings/settingskeys.h"
#include "core/settings/settingsstore.h"
#include "testsettingsstore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTest>

#include <optional>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

// Tests of SettingsStore: text reads and writes by key name, typed reads and writes through
// Setting descriptors, and where the store keeps its data on each platform.
class SettingsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void absentKeyGivesTheCallersDefault();
    void presentEmptyTextIsNotReplacedByTheDefault();
    void writtenTextIsReadBackInALaterStore();
    void numbersAreComparedAsNumbers_data();
    void numbersAreComparedAsNumbers();
    void everySettingHasItsDefaultInAnEmptyStore();
    void flagsAreOnOnlyAtOne_data();
    void flagsAreOnOnlyAtOne();
    void typedWritesStoreWhatEarlierRunsStored();
    void storeLivesInTheUsersConfigFolder();
    void windowsStoreIsTheReadmesRegistryKey();

private:
    // Held in an optional so init can destroy and rebuild it before every test, and one test can
    // drop it early.
    std::optional<TestSettingsStore> m_store;
};

namespace {

#ifdef Q_OS_WIN
// Wine's own reg.exe reads the registry as another program would.
QByteArray regQuery(const QString &key, const QString &value) {
    // Waits up to sixty seconds. On a timeout the caller gets empty bytes and its endsWith check
    // fails rather than hangs.
    QProcess reg;
    reg.start(QStringLiteral("reg"), {QStringLiteral("query"), key, QStringLiteral("/v"), value});
    if (!reg.waitForFinished(60000))
        return {};
    return reg.readAllStandardOutput();
}

// True when ntdll exports wine_get_version; the registry test runs its write only then.
bool runningUnderWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}
#endif

} // namespace

// Resetting before emplacing destroys the previous test's store before the next one is built, so
// the two never exist at once.
void SettingsTest::init() {
    m_store.reset();
    m_store.emplace();
}

// A key never written reads as the default passed in. An integer default comes back as its text,
// and with no default the text is empty.
void SettingsTest::absentKeyGivesTheCallersDefault() {
    SettingsStore store;
    QCOMPARE(store.readSetting(SettingKeys::HLVersion, QStringLiteral("1.1.0.4")),
             QStringLiteral("1.1.0.4"));
    QCOMPARE(store.readSetting(SettingKeys::FirstRun, 1), QStringLiteral("1"));
    QCOMPARE(store.readWholeNumber(SettingKeys::FirstRun, 1), 1);
    QVERIFY(store.readSetting(SettingKeys::HLPath).isEmpty());
}

// The default stands in only for an absent key: a key written as empty text stays empty.
void SettingsTest::presentEmptyTextIsNotReplacedByTheDefault() {
    SettingsStore store;
    store.writeSetting(SettingKeys::HLVersion, QString());
    QCOMPARE(store.readSetting(SettingKeys::HLVersion, QStringLiteral("1.1.0.4")), QString());
}

// The first store syncs and goes out of scope before the second is made, so the values must come
// from the backing storage.
void SettingsTest::writtenTextIsReadBackInALaterStore() {
    {
        SettingsStore store;
        store.writeSetting(SettingKeys::HLPath, QStringLiteral("C:\\Sierra\\Half-Life"));
        store.writeSetting(SettingKeys::Height, QStringLiteral("6000"));
        store.sync();
    }
    SettingsStore later;
    QCOMPARE(later.readSetting(SettingKeys::HLPath), QStringLiteral("C:\\Sierra\\Half-Life"));
    QCOMPARE(later.readNumber(SettingKeys::Height, 1), 6000.0);
}

// readWholeNumber parses the text as a number: 1.0 gives 1 and surrounding blanks are ignored.
// Text that is not a number, empty text, and a value far past the int range all give the caller's
// default.
void SettingsTest::numbersAreComparedAsNumbers_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("whole");
    QTest::newRow("plain") << "1" << 1;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("decimal text of one") << "1.0" << 1;
    QTest::newRow("blanks around") << " 1 " << 1;
    QTest::newRow("seven") << "7" << 7;
    // Texts the program never writes read as the caller's default (here 5).
    QTest::newRow("not a number") << "yes" << 5;
    QTest::newRow("empty") << "" << 5;
    QTest::newRow("too large") << "1e300" << 5;
}

void SettingsTest::numbersAreComparedAsNumbers() {
    QFETCH(QString, stored);
    QFETCH(int, whole);
    SettingsStore store;
    store.writeSetting(SettingKeys::Addonenter, stored);
    QCOMPARE(store.readWholeNumber(SettingKeys::Addonenter, 5), whole);
}

// Typed Setting descriptors carry their own defaults, so an empty store still answers each one.
// stored returns nullopt for HLPath to show it was never written.
void SettingsTest::everySettingHasItsDefaultInAnEmptyStore() {
    const SettingsStore store;
    QVERIFY(store.read(Setting::FirstRun));
    QVERIFY(store.read(Setting::CheckforHLexe));
    QVERIFY(store.read(Setting::Attemptrepair));
    QVERIFY(store.read(Setting::Addonenter));
    QCOMPARE(store.read(Setting::HLVersion), QStringLiteral("1.1.0.4"));
    QCOMPARE(store.read(Setting::HLPath), QString());
    QCOMPARE(store.stored(Setting::HLPath), std::nullopt);
    QCOMPARE(store.read(Setting::WindowState), 0);
    QCOMPARE(store.read(Setting::Height), 6000.0);
    QCOMPARE(store.read(Setting::Width), 9120.0);
    QCOMPARE(store.read(Setting::JoinCommand), QStringList());
}

// A flag is on only when its text reads as exactly one, and any other number is off. Only text
// that is not a number falls back to the flag's default.
void SettingsTest::flagsAreOnOnlyAtOne_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("on");
    QTest::newRow("one") << "1" << true;
    QTest::newRow("one as a decimal") << "1.0" << true;
    QTest::newRow("zero") << "0" << false;
    // Edited by hand: near one is not one, wherever the flag is read (a
    // rounded reading ticked the box in Preferences while the key press
    // took it as off).
    QTest::newRow("near one") << "0.6" << false;
    QTest::newRow("two") << "2" << false;
    // Not a number: the default, which is on for every flag.
    QTest::newRow("not a number") << "yes" << true;
}

void SettingsTest::flagsAreOnOnlyAtOne() {
    QFETCH(QString, stored);
    QFETCH(bool, on);
    SettingsStore store;
    // Each flag's key is written under its name and read back through its descriptor, so every
    // flag is checked against the same rows.
    for (const Setting::Flag &flag :
         {Setting::FirstRun, Setting::CheckforHLexe, Setting::Attemptrepair, Setting::Addonenter}) {
        store.writeSetting(QLatin1String(flag.name), stored);
        QCOMPARE(store.read(flag), on);
    }
}

// Typed writes store plain text: 0 or 1 for flags, and whole numbers with no decimal part.
void SettingsTest::typedWritesStoreWhatEarlierRunsStored() {
    SettingsStore store;
    store.write(Setting::Addonenter, false);
    store.write(Setting::FirstRun, true);
    store.write(Setting::Height, 6000);
    store.write(Setting::WindowState, 2);
    store.write(Setting::HLPath, QString());
    QCOMPARE(store.readSetting(SettingKeys::Addonenter), QStringLiteral("0"));
    QCOMPARE(store.readSetting(SettingKeys::FirstRun), QStringLiteral("1"));
    QCOMPARE(store.readSetting(SettingKeys::Height), QStringLiteral("6000"));
    QCOMPARE(store.readSetting(SettingKeys::WindowState), QStringLiteral("2"));
    // Written empty is not the same as never written.
    QCOMPARE(store.stored(Setting::HLPath), std::optional<QString>(QString()));
}

// Checks where the data lands, read by something other than the store. On Windows this is the
// registry, read through reg; elsewhere it is an INI-style file under the store's location with a
// Config group.
void SettingsTest::storeLivesInTheUsersConfigFolder() {
    {
        SettingsStore store;
        store.writeSetting(SettingKeys::FirstRun, QStringLiteral("0"));
        store.writeSetting(SettingKeys::HLPath, QStringLiteral("D:\\Sierra\\Half-Life"));
        store.sync();
    }
#ifdef Q_OS_WIN
    // Straight under the store's key, in Config, with no
    // OrganizationDefaults level in between.
    const QString config = m_store->location() + QStringLiteral("\\Config");
    const QByteArray firstRun = regQuery(config, QStringLiteral("FirstRun"));
    QVERIFY2(firstRun.contains("REG_SZ"), firstRun.constData());
    // simplified squeezes reg's column spacing to single spaces, so the value line can be matched
    // as one string.
    QVERIFY2(firstRun.simplified().endsWith("FirstRun REG_SZ 0"), firstRun.constData());
    const QByteArray path = regQuery(config, QStringLiteral("HLPath"));
    QVERIFY2(path.simplified().endsWith("HLPath REG_SZ D:\\Sierra\\Half-Life"), path.constData());
#else
    // The test expects the file directly under location(), with this fixed name.
    QFile file(QDir(m_store->location()).filePath(QStringLiteral("The Tallowmere.conf")));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QByteArray text = file.readAll();
    QVERIFY(text.contains("[Config]"));
    QVERIFY(text.contains("FirstRun=0"));
#endif
}

void SettingsTest::windowsStoreIsTheReadmesRegistryKey() {
#ifndef Q_OS_WIN
    QSKIP("The registry is Windows' own.");
#else
    // The key name is checked on any Windows; the write below first needs runningUnderWine.
    QCOMPARE(SettingsStore::windowsKey(),
             QStringLiteral("HKEY_CURRENT_USER\\Software\\The Tallowmere"));
    // The user's own store is written only in Wine's throwaway prefix, never
    // in a real Windows user's registry.
    if (!runningUnderWine())
        QSKIP(
            "Writes the user's own settings: run only under Wine, in a prefix of the test's own.");
    // With m_store dropped, the store built below is expected to write under the key windowsKey
    // names.
    m_store.reset();
    {
        SettingsStore store;
        store.writeSetting(SettingKeys::Addonenter, QStringLiteral("7"));
        store.sync();
    }
    const QByteArray shown = regQuery(QStringLiteral("HKCU\\Software\\The Tallowmere\\Config"),
                                      QStringLiteral("Addonenter"));
    // Removing the empty key name clears the whole key and its values. This is done before
    // QVERIFY, so a failing check still leaves nothing behind.
    QSettings(SettingsStore::windowsKey(), QSettings::NativeFormat).remove(QString());
    QVERIFY2(shown.simplified().endsWith("Addonenter REG_SZ 7"), shown.constData());
#endif
}

QTEST_APPLESS_MAIN(SettingsTest)
#include "tst_settings.moc"
