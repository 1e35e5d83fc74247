// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The rules behind choosing the game folder, kept apart from the dialog so
// that they hold on every platform without a window.
//
// A "list path" is a folder as the folder list shows it: native separators,
// no trailing separator, except that a drive root keeps its own ("C:\" on
// Windows, "/" elsewhere). The stored form (HLPath) drops that separator too,
// so a drive root is stored as "C:" on Windows and as empty text elsewhere.
namespace FolderChoice {

// The list path that a stored HLPath names.
QString listPath(const QString &stored);

// The HLPath text for a list path.
QString storedPath(const QString &listPath);

// A file in the folder of a list path, with exactly one separator between
// folder and name, drive roots included.
QString fileIn(const QString &listPath, const QString &fileName);

// The folder the list opens on. A folder that was never chosen opens the
// user's home; a folder that has gone opens its nearest parent that still
// exists, so the user starts close to where the game was.
QString startFolder(const std::optional<QString> &stored, const QString &home);

// Whether `path` is `root` or lies inside it. Both may be in native or Qt
// form; names are compared as the platform's file system does.
bool contains(const QString &root, const QString &path);

// Whether `path` lies on the way to `root` or below it: the folders that the
// folder list shows while that drive is picked.
bool onBranch(const QString &path, const QString &root);

// The drive that holds `path`: the longest of `roots` that contains it, or
// empty text when none does.
QString rootHolding(const QString &path, const QStringList &roots);

// Whether a mounted volume is a place a user may keep a game, rather than one
// of the system's own file systems (proc, tmpfs, snap images and the like).
bool isUserVolume(const QString &root, const QByteArray &fileSystemType);

// The drives the user can pick, as list paths: QDir::drives() on Windows,
// the root and the user's mounted volumes elsewhere.
QStringList driveRoots();

} // namespace FolderChoice
