// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QSettings;

namespace Setting {
struct Flag;
struct Text;
struct Number;
struct WholeNumber;
struct List;
} // namespace Setting

// The per-user store of the program's configuration: application
// "The Tallowmere", section "Config", every value a text. On Linux it is
// ~/.config/The Tallowmere.conf, on Windows the registry key
// HKEY_CURRENT_USER\Software\The Tallowmere\Config.
//
// Values are read at the moment they are used; nothing here caches a value
// for the program.
class SettingsStore {
public:
    SettingsStore();
    ~SettingsStore();
    SettingsStore(const SettingsStore &) = delete;
    SettingsStore &operator=(const SettingsStore &) = delete;

    // The stored text, or `defaultText` when the key has never been written.
    // A key stored with an empty text reads as empty; the default is then not
    // used.
    QString readSetting(const QString &key, const QString &defaultText = QString()) const;
    QString readSetting(const QString &key, int defaultValue) const;

    // The stored text taken as a number. A text that is not a number (the
    // program never writes one, but a user may edit the file) reads as the
    // caller's default, so a hand-edited value can never leave the program in
    // a state it does not know.
    double readNumber(const QString &key, double defaultValue) const;
    // The same, rounded to a whole number.
    int readWholeNumber(const QString &key, int defaultValue) const;

    void writeSetting(const QString &key, const QString &text);

    // A list of words, as a user writes it by hand: in the settings file
    // `Key=first, second, third` (a word with a comma, or with spaces at
    // either end, in double quotes), in the registry a multi-string value.
    // A single text reads as a list of that one word; a key never written,
    // or written empty, as an empty list. The program never writes one.
    QStringList readList(const QString &key) const;

    // The settings by their entry in the table of settings (settings.h),
    // each taken as its type says.
    bool read(const Setting::Flag &setting) const;
    QString read(const Setting::Text &setting) const;
    double read(const Setting::Number &setting) const;
    int read(const Setting::WholeNumber &setting) const;
    QStringList read(const Setting::List &setting) const;
    // The stored text, or nothing for a key never written.
    std::optional<QString> stored(const Setting::Text &setting) const;
    void write(const Setting::Flag &setting, bool on);
    void write(const Setting::Text &setting, const QString &text);
    void write(const Setting::Number &setting, double value);
    void write(const Setting::WholeNumber &setting, int value);

    // Writes pending values to disk. Needed before the program ends without
    // unwinding (the first run ends that way).
    void sync();

    // The registry key whose Config subkey holds the values on Windows. Qt's
    // organization-only store would be ...\The Tallowmere\OrganizationDefaults,
    // so the Windows store is opened by this path.
    static QString windowsKey();

    // Moves every store made from now on to `location`: a registry key path
    // on Windows (HKEY_CURRENT_USER\...), a file elsewhere. Empty gives the
    // user's own store back. Tests give themselves a store of their own this
    // way, since QSettings::setPath does not move the registry. Returns the
    // location it replaces.
    static QString setLocation(const QString &location);
    // A QSettings on the store as it is placed now; the values are under
    // "Config/".
    static std::unique_ptr<QSettings> openBackend();

private:
    std::unique_ptr<QSettings> m_settings;
};
