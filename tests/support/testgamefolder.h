// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/serverlist/serverentry.h"
#include "testsettingsstore.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class QUELLAN;
struct Globaliserer;
class ScriptedDialogs;

// A fresh game folder in a temporary directory, with a settings store of its
// own, for one test case. The folder is the stored HLPath and a normal start
// (FirstRun "0", hl.exe present) unless the test says otherwise.
class TestGameFolder {
public:
    TestGameFolder();
    ~TestGameFolder();

    QString path() const;
    QString file(const QString &name) const;
    void write(const QString &name, const QByteArray &bytes) const;
    QByteArray read(const QString &name) const;
    bool exists(const QString &name) const;

    void setSetting(const QString &key, const QString &value) const;
    QString setting(const QString &key) const;
    bool hasSetting(const QString &key) const;
    // Removes every stored key, as for a user who never ran the program.
    void clearSettings() const;

    // The bytes of one favourite block as the program writes it.
    static QByteArray favouriteBlock(const ServerEntry &entry, const QString &version = "1.1.0.4");
    // The bytes of a block that is not a favourite.
    static QByteArray otherBlock(const QString &address, const QString &port = "27015");

private:
    TestSettingsStore m_settings;
    QTemporaryDir m_dir;
};

// The main window over a TestGameFolder with scripted dialogs, not yet
// loaded. The program's end is recorded instead of ending the test.
struct MainWindowFixture {
    MainWindowFixture();
    ~MainWindowFixture();

    TestGameFolder folder;
    std::unique_ptr<Globaliserer> globals;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<QUELLAN> window;
    int programEnded = 0;

    // Runs the window's start-up.
    void load();
    // Writes favsvrs.dat holding `rows` as favourites, then runs start-up.
    void loadFavourites(const ServerEntries &rows);
    ServerEntries rows() const;
    // Lets a finder run, started now or just after (Enter in the paste box
    // starts it once the box has the key), come to its end.
    bool waitForTheFinder();

    // One of the window's controls or menu items, found by its object name
    // as a user's tools find it. A name the window does not hold stops the
    // whole test run: every later step would only fail less clearly.
    template <typename T> T *control(const QString &name) const {
        T *found = windowObject()->findChild<T *>(name);
        if (!found)
            qFatal("The main window has no %s named %s", T::staticMetaObject.className(),
                   qPrintable(name));
        return found;
    }

private:
    QObject *windowObject() const;
};
