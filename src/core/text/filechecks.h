#pragma once

#include <QString>

// True when `path` names an existing file that the user has marked
// read-only. Replacing a file goes through a rename, which the system allows
// in a writable folder whatever the file's own mark; the program respects the
// mark instead.
bool isMarkedReadOnly(const QString &path);
