#include "gamepaths.h"

#include <QDir>

namespace GamePaths {

QString inFolder(const QString &hlPath, const QString &fileName) {
    return hlPath + QDir::separator() + fileName;
}

QString storedForm(const QString &folder) {
    QString stored = QDir::toNativeSeparators(folder);
    while (stored.endsWith(QDir::separator()))
        stored.chop(1);
    return stored;
}

} // namespace GamePaths
