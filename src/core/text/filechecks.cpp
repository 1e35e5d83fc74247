// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/text/filechecks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace {

#ifndef Q_OS_WIN
QString fromNativePath(const std::filesystem::path &path) {
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}
#endif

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
#ifdef Q_OS_WIN
    // MinGW's standard library sees no links on Windows; Qt reads them. Only
    // a symbolic link is followed: the game opens it as the file it points
    // to. A shortcut (.lnk) is Explorer's, and the game never follows one.
    QString current = path;
    for (int hop = 0; hop < 40; ++hop) {
        const QFileInfo info(current);
        if (!info.isSymbolicLink())
            return hop == 0 ? path : current;
        current = info.symLinkTarget();
    }
    return path;
#else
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
#endif
}

bool removeOwnFile(const QString &path) {
#ifdef Q_OS_WIN
    // Windows refuses to delete a file marked read-only; POSIX only asks the
    // folder.
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesW(name.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
#endif
    if (QFile::remove(path))
        return true;
    // Already gone is as good as removed.
    const QFileInfo left(path);
    return !left.exists() && !left.isSymLink();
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

FileResult readOnlyFailure(const QString &path) {
    return FileResult::failure(path,
                               QCoreApplication::translate("FileChecks", "The file is read-only."));
}
