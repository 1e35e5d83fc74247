#include "core/settings/settingskeys.h"
#include "core/settings/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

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

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void SettingsTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir->path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir->path());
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
        store.sync();
    }
#ifdef Q_OS_WIN
    QSKIP("On Windows the store is the registry.");
#else
    QFile file(QDir(m_dir->path()).filePath(QStringLiteral("The Tallowmere.conf")));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QByteArray text = file.readAll();
    QVERIFY(text.contains("[Config]"));
    QVERIFY(text.contains("FirstRun=0"));
#endif
}

QTEST_APPLESS_MAIN(SettingsTest)
#include "tst_settings.moc"
