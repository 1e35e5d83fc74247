// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings/settingsstore.h"

#include "core/settings/settings.h"

#include <QSettings>

#include <cmath>
#include <limits>
#include <utility>

namespace {
// Backs SettingsStore with one QSettings opened at construction, each key prefixed with the Config
// group and each value stored as text. Typed reads go through readSetting, and numbers then
// through parseStoredNumber. They fall back to the caller's default when a key is missing or its
// text is not a finite number. Writes turn each value into text first. The location set by
// setLocation is a process-wide static that only openBackend reads, so it must be set before a
// store is constructed to take effect.
constexpr char kGroup[] = "Config/";

// Parses a stored number; false when the text is not one.
bool parseStoredNumber(const QString &text, double *value) {
    bool ok = false;
    // Surrounding spaces are ignored, so " 2.5 " gives 2.5; a text that parses but is not finite
    // is rejected as well.
    const double parsed = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(parsed))
        return false;
    *value = parsed;
    return true;
}

QString &movedLocation() {
    // A function-local static, made on first use, holds the location shared by every store in the
    // process; empty means the user's own store.
    static QString location;
    return location;
}

} // namespace

SettingsStore::SettingsStore() : m_settings(openBackend()) {}

QString SettingsStore::windowsKey() {
    return QStringLiteral("HKEY_CURRENT_USER\\Software\\The Tallowmere");
}

QString SettingsStore::setLocation(const QString &location) {
    return std::exchange(movedLocation(), location);
}

std::unique_ptr<QSettings> SettingsStore::openBackend() {
    if (!movedLocation().isEmpty())
        return std::make_unique<QSettings>(movedLocation(), QSettings::NativeFormat);
#ifdef Q_OS_WIN
    return std::make_unique<QSettings>(windowsKey(), QSettings::NativeFormat);
#else
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("The Tallowmere"));
#endif
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::readSetting(const QString &key, const QString &defaultText) const {
    const QVariant value = m_settings->value(QLatin1String(kGroup) + key);
    if (!value.isValid())
        return defaultText;
    return value.toString();
}

QString SettingsStore::readSetting(const QString &key, int defaultValue) const {
    return readSetting(key, QString::number(defaultValue));
}

double SettingsStore::readNumber(const QString &key, double defaultValue) const {
    double value = defaultValue;
    // When the key is absent the default goes through QString::number and is parsed back: 9120
    // becomes "9120" and reads as 9120. A stored "abc" fails to parse and returns defaultValue.
    if (!parseStoredNumber(readSetting(key, QString::number(defaultValue)), &value))
        return defaultValue;
    return value;
}

int SettingsStore::readWholeNumber(const QString &key, int defaultValue) const {
    const double value = readNumber(key, defaultValue);
    // The range is checked before the cast, since converting an out-of-range double to int is
    // undefined. 3e9 returns the default, while 2.5 rounds away from zero to 3.
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return defaultValue;
    return static_cast<int>(std::lround(value));
}

bool SettingsStore::read(const Setting::Flag &setting) const {
    // The comparison with 1 is exact: "1", "1.0" and " 1 " are on, while "0.6" and "2" are off.
    return readNumber(QLatin1String(setting.name), setting.defaultValue ? 1 : 0) == 1;
}

QString SettingsStore::read(const Setting::Text &setting) const {
    return readSetting(QLatin1String(setting.name), setting.defaultValue.toString());
}

double SettingsStore::read(const Setting::Number &setting) const {
    return readNumber(QLatin1String(setting.name), setting.defaultValue);
}

int SettingsStore::read(const Setting::WholeNumber &setting) const {
    return readWholeNumber(QLatin1String(setting.name), setting.defaultValue);
}

QStringList SettingsStore::read(const Setting::List &setting) const {
    return readList(QLatin1String(setting.name));
}

std::optional<QString> SettingsStore::stored(const Setting::Text &setting) const {
    // This is the same lookup as readSetting but with no default, so an absent key and a key
    // stored empty come back different.
    const QVariant value = m_settings->value(QLatin1String(kGroup) + QLatin1String(setting.name));
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

void SettingsStore::write(const Setting::Flag &setting, bool on) {
    writeSetting(QLatin1String(setting.name), on ? QStringLiteral("1") : QStringLiteral("0"));
}

void SettingsStore::write(const Setting::Text &setting, const QString &text) {
    writeSetting(QLatin1String(setting.name), text);
}

void SettingsStore::write(const Setting::Number &setting, double value) {
    writeSetting(QLatin1String(setting.name), QString::number(value));
}

void SettingsStore::write(const Setting::WholeNumber &setting, int value) {
    writeSetting(QLatin1String(setting.name), QString::number(value));
}

void SettingsStore::writeSetting(const QString &key, const QString &text) {
    m_settings->setValue(QLatin1String(kGroup) + key, text);
}

QStringList SettingsStore::readList(const QString &key) const {
    const QVariant value = m_settings->value(QLatin1String(kGroup) + key);
    // A multi-string registry value, or a comma-separated line in the file, arrives as a
    // QStringList; anything else is taken as one word.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList();
    const QString text = value.toString();
    // An absent key gives an invalid QVariant whose text is empty, so it too yields an empty list.
    if (text.isEmpty())
        return {};
    return {text};
}

void SettingsStore::sync() {
    m_settings->sync();
}
