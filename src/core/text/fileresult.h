// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The outcome of a file operation: success, or the file and the reason it
// failed, ready to be shown to the user.
struct FileResult {
    bool ok = true;
    QString path;
    QString reason;
    // The file was no longer the one that had been checked: another program
    // wrote it in between. Nothing was written; the caller checks again.
    bool changedMeanwhile = false;

    static FileResult success() { return {}; }
    static FileResult failure(const QString &path, const QString &reason) {
        return {false, path, reason, false};
    }
    static FileResult changed(const QString &path) { return {false, path, QString(), true}; }
    explicit operator bool() const { return ok; }
};
