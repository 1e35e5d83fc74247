// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/settings/settingsstore.h"

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>

#include <memory>

// Stores a list of words under `key` the way a user's hand leaves one: in
// the settings file as comma-separated words, in the registry as a
// multi-string value. The program only reads such lists.
inline void writeSettingList(const QString &key, const QStringList &words) {
    const std::unique_ptr<QSettings> store = SettingsStore::openBackend();
    store->setValue(QStringLiteral("Config/") + key, words);
    store->sync();
}

// A settings store of the test's own for as long as the object lives, so that
// tests never see the user's settings nor each other's, in parallel or one
// after another. Elsewhere Qt's user scope moves into a temporary folder; on
// Windows, where QSettings::setPath does not move the registry, the store is
// a registry key of its own under HKEY_CURRENT_USER\Software\The Tallowmere
// Tests, removed at the end.
class TestSettingsStore {
public:
    TestSettingsStore() {
#ifdef Q_OS_WIN
        m_name = QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_previous = SettingsStore::setLocation(parentKey() + QLatin1Char('\\') + m_name);
#else
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
#endif
    }
    ~TestSettingsStore() {
#ifdef Q_OS_WIN
        SettingsStore::setLocation(m_previous);
        QSettings parent(parentKey(), QSettings::NativeFormat);
        parent.remove(m_name);
        const bool lastOne = parent.childGroups().isEmpty() && parent.childKeys().isEmpty();
        parent.sync();
        if (lastOne) {
            QSettings software(QStringLiteral("HKEY_CURRENT_USER\\Software"),
                               QSettings::NativeFormat);
            software.remove(QStringLiteral("The Tallowmere Tests"));
        }
#endif
    }
    TestSettingsStore(const TestSettingsStore &) = delete;
    TestSettingsStore &operator=(const TestSettingsStore &) = delete;

    // Where the store is: the folder that holds "The Tallowmere.conf", or on
    // Windows the registry key whose Config subkey holds the values.
    QString location() const {
#ifdef Q_OS_WIN
        return parentKey() + QLatin1Char('\\') + m_name;
#else
        return m_dir.path();
#endif
    }

private:
#ifdef Q_OS_WIN
    static QString parentKey() {
        return SettingsStore::windowsKey() + QStringLiteral(" Tests");
    }
    QString m_name;
    QString m_previous;
#else
    QTemporaryDir m_dir;
#endif
};
