// SPDX-License-Identifier: GPL-3.0-or-later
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

class SettingsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void absentKeyGivesTheCallersDefault();
    void presentEmptyTextIsNotReplacedByTheDefault();
    void writtenTextIsReadBackInALaterStore();
    void numbersAreComparedAsNumbers_data();
    void numbersAreComparedAsNumbers();
    void storeLivesInTheUsersConfigFolder();
    void windowsStoreIsTheReadmesRegistryKey();

private:
    std::optional<TestSettingsStore> m_store;
};

namespace {

#ifdef Q_OS_WIN
// Wine's own reg.exe reads the registry as another program would.
QByteArray regQuery(const QString &key, const QString &value) {
    QProcess reg;
    reg.start(QStringLiteral("reg"), {QStringLiteral("query"), key, QStringLiteral("/v"), value});
    if (!reg.waitForFinished(60000))
        return {};
    return reg.readAllStandardOutput();
}

bool runningUnderWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}
#endif

} // namespace

void SettingsTest::init() {
    m_store.reset();
    m_store.emplace();
}

void SettingsTest::absentKeyGivesTheCallersDefault() {
    SettingsStore store;
    QCOMPARE(store.readSetting(SettingKeys::HLVersion, QStringLiteral("1.1.0.4")),
             QStringLiteral("1.1.0.4"));
    QCOMPARE(store.readSetting(SettingKeys::FirstRun, 1), QStringLiteral("1"));
    QCOMPARE(store.readWholeNumber(SettingKeys::FirstRun, 1), 1);
    QVERIFY(store.readSetting(SettingKeys::HLPath).isEmpty());
}

void SettingsTest::presentEmptyTextIsNotReplacedByTheDefault() {
    SettingsStore store;
    store.writeSetting(SettingKeys::HLVersion, QString());
    QCOMPARE(store.readSetting(SettingKeys::HLVersion, QStringLiteral("1.1.0.4")), QString());
}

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
    QVERIFY2(firstRun.simplified().endsWith("FirstRun REG_SZ 0"), firstRun.constData());
    const QByteArray path = regQuery(config, QStringLiteral("HLPath"));
    QVERIFY2(path.simplified().endsWith("HLPath REG_SZ D:\\Sierra\\Half-Life"), path.constData());
#else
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
    QCOMPARE(SettingsStore::windowsKey(),
             QStringLiteral("HKEY_CURRENT_USER\\Software\\The Tallowmere"));
    // The user's own store is written only in Wine's throwaway prefix, never
    // in a real Windows user's registry.
    if (!runningUnderWine())
        QSKIP(
            "Writes the user's own settings: run only under Wine, in a prefix of the test's own.");
    m_store.reset();
    {
        SettingsStore store;
        store.writeSetting(SettingKeys::Addonenter, QStringLiteral("7"));
        store.sync();
    }
    const QByteArray shown = regQuery(QStringLiteral("HKCU\\Software\\The Tallowmere\\Config"),
                                      QStringLiteral("Addonenter"));
    QSettings(SettingsStore::windowsKey(), QSettings::NativeFormat).remove(QString());
    QVERIFY2(shown.simplified().endsWith("Addonenter REG_SZ 7"), shown.constData());
#endif
}

QTEST_APPLESS_MAIN(SettingsTest)
#include "tst_settings.moc"
