#include "gamepaths.h"

#include <QDir>

namespace GamePaths {

QString inFolder(const QString &hlPath, const QString &fileName) {
    return hlPath + QDir::separator() + fileName;
}

QString backupFor(const QString &favsPath) {
    const qsizetype cut = favsPath.size() - qsizetype(sizeof(kFavourites) - 1);
    return favsPath.left(cut > 0 ? cut : 0) + QLatin1String(kBackup);
}

QString storedForm(const QString &folder) {
    QString stored = QDir::toNativeSeparators(folder);
    while (stored.endsWith(QDir::separator()))
        stored.chop(1);
    return stored;
}

} // namespace GamePaths
