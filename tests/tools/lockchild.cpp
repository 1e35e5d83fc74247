// SPDX-License-Identifier: GPL-3.0-or-later
// Holds a game folder's lock as another copy of the program would, for the
// tests of a second copy: it takes the lock, says so on its output and keeps
// it until its input closes or it is killed.
//
// lockchild <lock file>

#include "core/favfile/folderlock.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2)
        return 2;
    FolderLock lock;
    if (lock.take(args[1]) != FolderLock::Outcome::Taken)
        return 1;
#ifdef Q_OS_WIN
    // The tests read exactly "taken\n"; a text-mode stdout on Windows would
    // make it "taken\r\n".
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    std::puts("taken");
    std::fflush(stdout);
    while (std::fgetc(stdin) != EOF) {
    }
    return 0;
}
