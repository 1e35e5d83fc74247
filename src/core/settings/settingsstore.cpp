// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings/settingsstore.h"

#include <QSettings>

#include <cmath>
#include <limits>
#include <utility>

namespace {
constexpr char kGroup[] = "Config/";

// Parses a stored number; false when the text is not one.
bool parseStoredNumber(const QString &text, double *value) {
    bool ok = false;
    const double parsed = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(parsed))
        return false;
    *value = parsed;
    return true;
}

QString &movedLocation() {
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
    if (!parseStoredNumber(readSetting(key, QString::number(defaultValue)), &value))
        return defaultValue;
    return value;
}

int SettingsStore::readWholeNumber(const QString &key, int defaultValue) const {
    const double value = readNumber(key, defaultValue);
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return defaultValue;
    return static_cast<int>(std::lround(value));
}

void SettingsStore::writeSetting(const QString &key, const QString &text) {
    m_settings->setValue(QLatin1String(kGroup) + key, text);
}

QStringList SettingsStore::readList(const QString &key) const {
    const QVariant value = m_settings->value(QLatin1String(kGroup) + key);
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList();
    const QString text = value.toString();
    if (text.isEmpty())
        return {};
    return {text};
}

void SettingsStore::writeList(const QString &key, const QStringList &words) {
    m_settings->setValue(QLatin1String(kGroup) + key, words);
}

void SettingsStore::sync() {
    m_settings->sync();
}
