#include "filechecks.h"

#include <QFileInfo>

bool isMarkedReadOnly(const QString &path) {
    const QFileInfo info(path);
    return info.exists() && info.isFile() &&
           (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner));
}
