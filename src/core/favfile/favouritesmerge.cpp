// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/favfile/favouritesmerge.h"

#include "core/favfile/favfileformat.h"
#include "core/favfile/favouritesfile.h"
#include "core/serverlist/serverkey.h"
#include "core/text/atomicfile.h"
#include "core/text/filechecks.h"
#include "core/text/linereader.h"
#include "core/text/linewriter.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace FavFile {

namespace {

// Called only once the bytes differ from the load's: checkWhole() then tells a whole file (last
// line "}") from a damaged one, and an empty file, having no line at all, counts as Damaged with
// `empty` set.
OutsideChangeCheck changedOrDamaged(const QString &favsPath, const ContentFingerprint &now) {
    OutsideChangeCheck check;
    check.fingerprint = now;
    const WholeCheck whole = checkWhole(favsPath);
    if (!whole.result) {
        check.change = OutsideChange::Unreadable;
        check.result = whole.result;
    } else {
        check.change = whole.whole ? OutsideChange::Changed : OutsideChange::Damaged;
        check.empty = whole.empty;
    }
    return check;
}

} // namespace

OutsideChangeCheck checkOutsideChange(const QString &favsPath, const LoadedFile &loaded) {
    OutsideChangeCheck check;
    // The whole file is read even when its size already tells that it
    // changed: the save must know which bytes the answer was given for.
    QString why;
    // The fingerprint is taken over the whole file before any comparison, so the check can hand
    // the save exactly the bytes it judged.
    const std::optional<ContentFingerprint> now = fingerprintOf(favsPath, &why);
    if (!now) {
        // A failed read is told apart by whether the path still exists: no file gives Vanished, a
        // file that cannot be read gives Unreadable.
        check.change =
            QFileInfo::exists(favsPath) ? OutsideChange::Unreadable : OutsideChange::Vanished;
        check.result = FileResult::failure(favsPath, why);
        return check;
    }
    // Same bytes leave `change` at its default None, with only the fingerprint filled in.
    if (*now == loaded.fingerprint) {
        check.fingerprint = *now;
        return check;
    }
    return changedOrDamaged(favsPath, *now);
}

// Example: rows A,B; loaded A,C; file now A,C,D,D. `seen` starts as {A,B,C}, so C (removed by the
// user) is skipped and D is appended once, giving A,B,D.
ServerEntries mergedFavourites(const ServerEntries &rows, const ServerEntries &loadedFavourites,
                               const ServerEntries &fileFavourites) {
    // A list of thirty thousand rows meets a file of as many favourites:
    // the tests are made on sets, not by walking the list for each.
    QSet<ServerKey> seen;
    seen.reserve(rows.size() + loadedFavourites.size());
    for (const ServerEntry &entry : loadedFavourites)
        seen.insert(ServerKey::of(entry));
    for (const ServerEntry &entry : rows)
        seen.insert(ServerKey::of(entry));
    // The rows are kept as given, in their order; only the file's favourites are filtered.
    ServerEntries merged = rows;
    for (const ServerEntry &entry : fileFavourites) {
        const ServerKey key = ServerKey::of(entry);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        merged.append(entry);
    }
    return merged;
}

// Every early return comes before favs.commit(), so favsPath is replaced only after the split, the
// fingerprint comparison and the writes have all succeeded.
FileResult rebuildMerged(const QString &favsPath, const ServerEntries &rows,
                         const ServerEntries &loadedFavourites, const QString &saveVersion,
                         const QString &backupPath, const ContentFingerprint *expected) {
    if (isMarkedReadOnly(favsPath))
        return readOnlyFailure(favsPath);
    QFile now(favsPath);
    if (!now.open(QIODevice::ReadOnly))
        return FileResult::failure(favsPath, now.errorString());
    AtomicFile favs(favsPath, AtomicFile::Durability::Durable);
    if (const FileResult opened = favs.open(); !opened)
        return opened;
    LineReader in(&now);
    LineWriter out(&favs.file());
    ContentFingerprint read;
    // The observer adds each chunk the split reads, so `read` covers exactly the bytes merged
    // from, not a second read that could differ.
    in.setChunkObserver([&read](QByteArrayView bytes) { read.add(bytes); });
    const SplitResult split = splitLines(in, out, saveVersion, true);
    // Cleared before `read` is used, so the reader holds no reference to it afterwards.
    in.setChunkObserver({});
    if (in.hasError())
        return FileResult::failure(favsPath, in.errorString());
    // Checked after the split but before any favourite is written: a mismatch means the file was
    // changed again since the check.
    if (expected && read != *expected)
        return FileResult::changed(favsPath);
    // The blocks use the given saveVersion, not the one the split found in the current file.
    for (const ServerEntry &entry : mergedFavourites(rows, loadedFavourites, split.favourites))
        writeServerBlock(out, entry, u"1", saveVersion);
    out.writeLine("}");
    if (!out.ok())
        return FileResult::failure(favsPath, out.errorString());
    // The source is closed before keepBackup() reads favsPath and commit() replaces it.
    now.close();
    if (!backupPath.isEmpty()) {
        if (const FileResult kept = keepBackup(favsPath, backupPath, expected); !kept)
            return kept;
    }
    return favs.commit();
}

} // namespace FavFile
