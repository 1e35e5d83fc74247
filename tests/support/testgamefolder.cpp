// SPDX-License-Identifier: GPL-3.0-or-later
#include "testgamefolder.h"

#include "core/favfile/favfileformat.h"
#include "core/settings/settingsstore.h"
#include "core/text/linewriter.h"
#include "scripteddialogs.h"
#include "ui/app/quellan.h"
#include "ui/common/globaliserer.h"
#include "ui/serverlist/finder.h"
#include "ui/serverlist/serverlistmodel.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>

namespace {
// Opens the settings backend anew on every call and replaces the one kept from the last call, so
// each call reaches the location the live TestSettingsStore has set at that moment. The replaced
// QSettings is destroyed, so a pointer from an earlier call must not be kept.
QSettings *store() {
    static std::unique_ptr<QSettings> settings;
    settings = SettingsStore::openBackend();
    return settings.get();
}
} // namespace

// m_settings is declared before m_dir, so the test's own store is already in place when
// clearSettings runs here and never touches the user's settings.
TestGameFolder::TestGameFolder() {
    clearSettings();
    setSetting(QStringLiteral("FirstRun"), QStringLiteral("0"));
    setSetting(QStringLiteral("HLPath"), QDir::toNativeSeparators(m_dir.path()));
    // An empty hl.exe is enough: only its presence is written.
    write(QStringLiteral("hl.exe"), QByteArray());
}

TestGameFolder::~TestGameFolder() = default;

QString TestGameFolder::path() const {
    return m_dir.path();
}

QString TestGameFolder::file(const QString &name) const {
    return m_dir.filePath(name);
}

void TestGameFolder::write(const QString &name, const QByteArray &bytes) const {
    QFile f(file(name));
    // On failure QVERIFY2 marks the test failed and returns from write without writing; the caller
    // goes on.
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(f.errorString()));
    f.write(bytes);
}

QByteArray TestGameFolder::read(const QString &name) const {
    QFile f(file(name));
    // A missing or unreadable file gives the same empty array as an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool TestGameFolder::exists(const QString &name) const {
    return QFile::exists(file(name));
}

void TestGameFolder::setSetting(const QString &key, const QString &value) const {
    QSettings *s = store();
    // Every key sits in the Config group; sync at once so a QSettings opened elsewhere reads the
    // new value.
    s->setValue(QStringLiteral("Config/") + key, value);
    s->sync();
}

QString TestGameFolder::setting(const QString &key) const {
    return store()->value(QStringLiteral("Config/") + key).toString();
}

bool TestGameFolder::hasSetting(const QString &key) const {
    return store()->contains(QStringLiteral("Config/") + key);
}

void TestGameFolder::clearSettings() const {
    QSettings *s = store();
    s->clear();
    s->sync();
}

QByteArray TestGameFolder::favouriteBlock(const ServerEntry &entry, const QString &version) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    LineWriter out(&buffer);
    // Written into memory with the program's own writer, so the bytes match what it saves; "1" is
    // what makes the block a favourite, set against "0" in otherBlock.
    FavFile::writeServerBlock(out, entry, u"1", version);
    if (!out.ok())
        qFatal("writing to memory failed");
    return buffer.data();
}

QByteArray TestGameFolder::otherBlock(const QString &address, const QString &port) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    LineWriter out(&buffer);
    // Same writer as favouriteBlock, with "0" where a favourite has "1", a fixed name and a fixed
    // version.
    FavFile::writeServerBlock(out, {address, port, QStringLiteral("Other")}, u"0", u"1.1.0.4");
    if (!out.ok())
        qFatal("writing to memory failed");
    return buffer.data();
}

MainWindowFixture::MainWindowFixture()
    : globals(std::make_unique<Globaliserer>()), dialogs(std::make_unique<ScriptedDialogs>()),
      window(std::make_unique<QUELLAN>(*globals, *dialogs)) {
    // Counts each end request, so a test can check how many times the program asked to end.
    window->setEndProgram([this] { ++programEnded; });
}

MainWindowFixture::~MainWindowFixture() {
    // The window goes first, while the dialogs, globals and folder it was built over still exist.
    window.reset();
}

void MainWindowFixture::load() {
    window->load();
}

void MainWindowFixture::loadFavourites(const ServerEntries &rows) {
    QByteArray blocks;
    for (const ServerEntry &entry : rows)
        blocks += TestGameFolder::favouriteBlock(entry);
    // An empty `rows` still writes a file: "{\r\n}\r\n".
    folder.write(QStringLiteral("favsvrs.dat"), "{\r\n" + blocks + "}\r\n");
    load();
}

bool MainWindowFixture::waitForTheFinder() {
    // Handles pending events first, so a run that a queued key press is about to start has begun
    // before isRunning is read. Returns false if the run is still going when the wait ends.
    QCoreApplication::processEvents();
    // Only a guard against a run that never ends: under Wine, on a loaded
    // machine, a run over the longest text takes many seconds.
    return QTest::qWaitFor([this] { return !window->finder()->isRunning(); }, 300000);
}

QObject *MainWindowFixture::windowObject() const {
    return window.get();
}

ServerEntries MainWindowFixture::rows() const {
    return window->model()->entries();
}
