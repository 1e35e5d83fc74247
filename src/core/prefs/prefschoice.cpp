// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/prefs/prefschoice.h"

#include "core/favfile/favfileformat.h"
#include "core/favfile/gamepaths.h"
#include "core/prefs/folderchoice.h"
#include "core/prefs/versionpattern.h"
#include "core/settings/settings.h"
#include "core/settings/settingsstore.h"

#include <QFile>
#include <QFileInfo>

namespace {

QString fileOf(const QString &folder, const char *name) {
    // fileIn puts exactly one separator between folder and name, so a drive root such as "C:\"
    // gives "C:\name" rather than a doubled separator.
    return FolderChoice::fileIn(folder, QLatin1String(name));
}

} // namespace

bool PrefsChoice::versionIsValid() const {
    return VersionPattern::matches(version);
}

bool PrefsChoice::hasGame() const {
    return QFile::exists(fileOf(folder, GamePaths::kGame));
}

bool PrefsChoice::hasFavourites() const {
    // isFile, unlike the exists check in hasGame, turns down a folder that carries the favourites
    // file's name.
    return QFileInfo(fileOf(folder, GamePaths::kFavourites)).isFile();
}

FileResult PrefsChoice::writeBlankFavourites() const {
    return FavFile::writeBlankFavourites(fileOf(folder, GamePaths::kFavourites));
}

bool PrefsChoice::store(bool firstRun) const {
    SettingsStore settings;
    // Read before the write, so the return compares the old stored text with the new; both are in
    // stored form, so picking the same drive root again compares equal.
    const QString previous = settings.read(Setting::HLPath);
    const QString chosen = FolderChoice::storedPath(folder);
    settings.write(Setting::HLPath, chosen);
    settings.write(Setting::CheckforHLexe, checkForGame);
    settings.write(Setting::Attemptrepair, attemptRepair);
    settings.write(Setting::HLVersion, version);
    settings.write(Setting::Addonenter, addOnEnter);
    if (firstRun)
        settings.write(Setting::FirstRun, false);
    settings.sync();
    return previous != chosen;
}
