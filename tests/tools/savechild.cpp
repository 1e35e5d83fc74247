// SPDX-License-Identifier: GPL-3.0-or-later
// Saves a generated list into a game folder, for the crash-safety test,
// which kills this process at random moments during the save.
//
// savechild <favsvrs.dat> <tempsvrs.dat> <rows>

#include "core/favfile/favouritesfile.h"
#include "core/favfile/gamepaths.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    const int rows = args[3].toInt();
    ServerEntries entries;
    entries.reserve(rows);
    for (int n = 0; n < rows; ++n) {
        entries.append(
            {QStringLiteral("10.%1.%2.%3").arg(n / 65536).arg(n / 256 % 256).arg(n % 256),
             QStringLiteral("27015"), QStringLiteral("Saved server %1").arg(n)});
    }
    const FileResult saved = FavFile::rebuild(args[1], args[2], entries, QStringLiteral("1.1.0.4"),
                                              GamePaths::backupFor(args[1]));
    return saved ? 0 : 1;
}
