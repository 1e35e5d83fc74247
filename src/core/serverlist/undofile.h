// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/serverlist/serverentry.h"
#include "core/text/fileresult.h"

// The one-step undo buffer, undofile.fud in the game folder. Its first
// section, "*Undo buffer", holds the list as it was before the latest change;
// every Undo since then appends a "*Redo buffer" section with the list it
// replaced. Each section ends with "@End of file".
namespace UndoFile {

// Replaces the file with an undo section holding `entries`, dropping every
// redo section.
FileResult writeSnapshot(const QString &path, const ServerEntries &entries);

// Appends a redo section holding `entries`.
FileResult appendRedo(const QString &path, const ServerEntries &entries);

struct Section {
    // False when the file holds no such section (for Undo: its first line
    // does not begin with "*U").
    bool found = false;
    // False when the section was cut short by the end of the file.
    bool complete = true;
    ServerEntries entries;
};

// The undo section, read from the start of the file.
Section readUndo(const QString &path, FileResult *error);

// The newest redo section: every line that begins with "*R" (outside a
// block) starts one, and the last one read wins.
Section readNewestRedo(const QString &path, FileResult *error);

} // namespace UndoFile
