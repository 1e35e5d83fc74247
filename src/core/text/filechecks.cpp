#include "core/text/filechecks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace {

QString fromNativePath(const std::filesystem::path &path) {
#ifdef Q_OS_WIN
    return QDir::fromNativeSeparators(QString::fromStdWString(path.wstring()));
#else
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
#endif
}

// The path with every link followed, as far as the files exist.
QString resolvedPath(const QString &path) {
    const QFileInfo info(linkTarget(QFileInfo(path).absoluteFilePath()));
    if (info.exists())
        return info.canonicalFilePath();
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        return QDir::cleanPath(info.absoluteFilePath());
    return QDir(folder).filePath(info.fileName());
}

} // namespace

bool isMarkedReadOnly(const QString &path) {
    const QFileInfo info(path);
    return info.exists() && info.isFile() &&
           (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner));
}

QString linkTarget(const QString &path) {
    namespace fs = std::filesystem;
    fs::path current = nativePath(path);
    // A loop of links ends somewhere: the system itself gives up after a
    // few dozen.
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code error;
        const fs::file_status status = fs::symlink_status(current, error);
        if (error || !fs::is_symlink(status))
            return hop == 0 ? path : fromNativePath(current);
        const fs::path next = fs::read_symlink(current, error);
        if (error)
            return fromNativePath(current);
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return path;
}

bool isSameFile(const QString &a, const QString &b) {
#ifdef Q_OS_WIN
    constexpr Qt::CaseSensitivity kCase = Qt::CaseInsensitive;
#else
    constexpr Qt::CaseSensitivity kCase = Qt::CaseSensitive;
#endif
    return resolvedPath(a).compare(resolvedPath(b), kCase) == 0;
}

std::filesystem::path nativePath(const QString &path) {
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}
