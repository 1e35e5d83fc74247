// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/text/atomicfile.h"

#include "core/text/filechecks.h"
#include "core/text/linewriter.h"

#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#include <qt_windows.h>
#else
#include <unistd.h>
#endif

namespace {

// Replaces `to` with `from` in one step: a rename over an existing file is
// atomic on POSIX. On Windows MoveFileExW does the same within a folder; the
// standard library's rename would also allow a copy, which is not one step.
// POSIX replaces a file whatever its own read-only mark, so Windows is told
// to do so too: the callers have already refused the files whose mark the
// user meant.
FileResult renameOver(const QString &from, const QString &to) {
#ifdef Q_OS_WIN
    const std::wstring source = QDir::toNativeSeparators(from).toStdWString();
    const std::wstring target = QDir::toNativeSeparators(to).toStdWString();
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesW(target.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
    if (!MoveFileExW(source.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
            SetFileAttributesW(target.c_str(), attributes);
        return FileResult::failure(to, qt_error_string(int(error)));
    }
    return FileResult::success();
#else
    std::error_code error;
    std::filesystem::rename(nativePath(from), nativePath(to), error);
    if (error)
        return FileResult::failure(to, QString::fromStdString(error.message()));
    return FileResult::success();
#endif
}

#ifdef Q_OS_WIN
// A file that another program holds open without letting it be renamed (the
// game, a virus scanner) can be neither replaced nor kept by a hard link that
// is then moved: Windows judges a hard link by the file it shares. Found
// before anything is made, and named with the reason.
FileResult checkNotHeld(const QString &path) {
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    const HANDLE file =
        CreateFileW(name.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return FileResult::success();
    }
    const DWORD error = GetLastError();
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION)
        return FileResult::failure(path, qt_error_string(int(error)));
    // Anything else is found, and named, by the steps that follow.
    return FileResult::success();
}
#endif

bool syncToDisk(QFile &file) {
    if (!file.flush())
        return false;
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0;
#else
    return fsync(file.handle()) == 0;
#endif
}

} // namespace

std::optional<ContentFingerprint> fingerprintOf(const QString &path, QString *why) {
    QFile file(path);
    const auto failed = [&file, why]() -> std::optional<ContentFingerprint> {
        if (why)
            *why = file.errorString();
        return std::nullopt;
    };
    if (!file.open(QIODevice::ReadOnly))
        return failed();
    ContentFingerprint fingerprint;
    QByteArray chunk(256 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(chunk.data(), chunk.size());
        if (got < 0)
            return failed();
        if (got == 0)
            return fingerprint;
        fingerprint.add(QByteArrayView(chunk.constData(), got));
    }
}

AtomicFile::AtomicFile(const QString &target, Durability durability)
    : m_target(target), m_final(linkTarget(target)), m_durability(durability),
      m_part(m_final + QStringLiteral(".part")) {}

AtomicFile::~AtomicFile() {
    if (!m_done)
        cancel();
}

FileResult AtomicFile::open() {
    if (!m_part.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return FileResult::failure(m_target, m_part.errorString());
    return FileResult::success();
}

FileResult AtomicFile::openAsCopyOf(const QString &source) {
    QFile::remove(m_part.fileName());
    QFile from(source);
    if (!from.copy(m_part.fileName())) {
        // A copy that failed for lack of room may have left part of itself.
        QFile::remove(m_part.fileName());
        const QString reason = from.errorString();
        if (!from.exists())
            return FileResult::failure(source, reason);
        QFile probe(source);
        if (!probe.open(QIODevice::ReadOnly))
            return FileResult::failure(source, probe.errorString());
        return FileResult::failure(m_target, reason);
    }
    // The copy carries the source's permissions; the new file must be
    // writable to be appended to.
    m_part.setPermissions(m_part.permissions() | QFileDevice::WriteOwner);
    if (!m_part.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return FileResult::failure(m_target, m_part.errorString());
    return FileResult::success();
}

FileResult AtomicFile::commit() {
    m_done = true;
    if (m_durability == Durability::Durable && !syncToDisk(m_part)) {
        const QString reason = m_part.errorString();
        cancel();
        return FileResult::failure(m_target, reason);
    }
    m_part.close();
    if (m_part.error() != QFileDevice::NoError) {
        const QString reason = m_part.errorString();
        cancel();
        return FileResult::failure(m_target, reason);
    }
    const QFileInfo old(m_final);
    if (old.exists())
        m_part.setPermissions(old.permissions());
    FileResult renamed = renameOver(m_part.fileName(), m_final);
    if (!renamed) {
        renamed.path = m_target;
        cancel();
    }
    return renamed;
}

void AtomicFile::cancel() {
    m_done = true;
    m_part.close();
    QFile::remove(m_part.fileName());
}

FileResult writeWholeFile(const QString &path, AtomicFile::Durability durability,
                          const std::function<void(LineWriter &)> &write) {
    AtomicFile file(path, durability);
    if (const FileResult opened = file.open(); !opened)
        return opened;
    LineWriter out(&file.file());
    write(out);
    if (!out.ok())
        return FileResult::failure(path, out.errorString());
    return file.commit();
}

FileResult keepBackup(const QString &path, const QString &backupPath,
                      const ContentFingerprint *expected) {
    const QString part = backupPath + QStringLiteral(".part");
    QFile::remove(part);
    // A link to the file would be a link in the backup too, showing the new
    // content once the save is done: the backup takes the file itself.
    const QString source = linkTarget(path);
#ifdef Q_OS_WIN
    if (FileResult held = checkNotHeld(source); !held) {
        held.path = path;
        return held;
    }
#endif
    std::error_code error;
    std::filesystem::create_hard_link(nativePath(source), nativePath(part), error);
    const bool linked = !error;
    if (!linked) {
        // No hard links here (a FAT drive, or the file on another drive
        // than its link): a copy does the same job.
        QFile original(source);
        if (!original.copy(part)) {
            QFile::remove(part);
            // Say which file stood in the way: the one kept (held open by
            // another program without sharing, on Windows) or the backup.
            QFile probe(source);
            if (!probe.open(QIODevice::ReadOnly))
                return FileResult::failure(path, probe.errorString());
            return FileResult::failure(backupPath, original.errorString());
        }
    }
    // What was taken is checked, not the file by its name: the name may
    // point at newer bytes a moment later.
    if (expected && fingerprintOf(part) != *expected) {
        QFile::remove(part);
        return FileResult::changed(path);
    }
    FileResult renamed = renameOver(part, backupPath);
    if (!renamed) {
        QFile::remove(part);
        // A hard link is the kept file itself: what stopped it stops that file.
        if (linked)
            renamed.path = path;
    }
    return renamed;
}
