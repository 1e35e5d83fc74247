#include "listfile.h"

#include "entryblocks.h"
#include "text/filechecks.h"
#include "text/linewriter.h"

#include <QSaveFile>

namespace ListFile {

FileResult write(const QString &path, const ServerEntries &entries) {
    if (isMarkedReadOnly(path))
        return FileResult::failure(path, QStringLiteral("The file is read-only."));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return FileResult::failure(path, file.errorString());
    LineWriter out(&file);
    out.writeLine(kHeader);
    EntryBlocks::write(out, entries);
    out.writeLine("@End of file");
    if (!out.ok()) {
        const QString reason = out.errorString();
        file.cancelWriting();
        return FileResult::failure(path, reason);
    }
    if (!file.commit())
        return FileResult::failure(path, file.errorString());
    return FileResult::success();
}

} // namespace ListFile
