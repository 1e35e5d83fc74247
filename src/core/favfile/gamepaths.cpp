// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/favfile/gamepaths.h"

#include <QDir>

namespace GamePaths {

QString inFolder(const QString &hlPath, const QString &fileName) {
    return hlPath + QDir::separator() + fileName;
}

QString backupFor(const QString &favsPath) {
    // The cut drops the 11 characters of "favsvrs.dat" from the end, so "C:\hl\favsvrs.dat" gives
    // "C:\hl\favsvrs.bak"; a path shorter than that name leaves the bare "favsvrs.bak".
    const qsizetype cut = favsPath.size() - qsizetype(sizeof(kFavourites) - 1);
    return favsPath.left(cut > 0 ? cut : 0) + QLatin1String(kBackup);
}

QString storedForm(const QString &folder) {
    QString stored = QDir::toNativeSeparators(folder);
    // Every trailing separator goes, so "C:\" is stored as "C:" and "/" as an empty text.
    while (stored.endsWith(QDir::separator()))
        stored.chop(1);
    return stored;
}

QString dialogFolder(const QString &hlPath) {
    // Only these two stored forms lose their meaning without the separator.
    if (hlPath.isEmpty() || (hlPath.size() == 2 && hlPath.back() == QLatin1Char(':')))
        return hlPath + QDir::separator();
    return hlPath;
}

QStringList keptFiles(const QString &hlPath) {
    QStringList files;
    // hl.exe is not among them.
    for (const char *name : {kFavourites, kScratch, kUndo, kBackup, kLoadedCopy, kLock})
        files.append(inFolder(hlPath, QString::fromLatin1(name)));
    return files;
}

} // namespace GamePaths

GameFiles GameFiles::inFolder(const QString &hlPath) {
    using namespace GamePaths;
    // The order must follow the fields of GameFiles, which the braces fill in turn.
    return {GamePaths::inFolder(hlPath, QString::fromLatin1(kFavourites)),
            GamePaths::inFolder(hlPath, QString::fromLatin1(kScratch)),
            GamePaths::inFolder(hlPath, QString::fromLatin1(kUndo)),
            GamePaths::inFolder(hlPath, QString::fromLatin1(kBackup)),
            GamePaths::inFolder(hlPath, QString::fromLatin1(kLoadedCopy))};
}
