// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/text/fileresult.h"

#include <QString>

#include <filesystem>

// True when `path` names an existing file that the user has marked
// read-only. Replacing a file goes through a rename, which the system allows
// in a writable folder whatever the file's own mark; the program respects the
// mark instead.
bool isMarkedReadOnly(const QString &path);

// The file that `path` finally names: the target of its symbolic link, and
// of that target's link in turn, or `path` itself when it is no link. The
// result may not exist (a link to a file not yet made). A file is replaced
// at this path, so that a link stays a link and the file it points to gets
// the new content.
QString linkTarget(const QString &path);

// The failure of a write that a read-only mark refused, told in the user's
// language like the system's own reasons.
FileResult readOnlyFailure(const QString &path);

// Removes one of the program's own files (its scratch files), even when the
// user has marked it read-only, which stops a delete on Windows and not on
// POSIX. False when the file is still there.
bool removeOwnFile(const QString &path);

// Whether the two names reach the same file: the same path once every link
// is followed, in the folder and in the name. A name that does not exist yet
// counts by its folder and its file name.
bool isSameFile(const QString &a, const QString &b);

// The path as the standard library's file calls take it: wide characters on
// Windows, the file system's own bytes elsewhere.
std::filesystem::path nativePath(const QString &path);
