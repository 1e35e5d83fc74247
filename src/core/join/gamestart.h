// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// One program to start, exactly: the program's own path, its arguments each
// as one word that no shell ever splits or reads, the folder it runs in and
// the whole of its environment.
struct GameStart {
    QString program;
    QStringList arguments;
    QString workingFolder;
    QProcessEnvironment environment;

    // Starts the program beside this one, which neither waits for it nor
    // ends it; its process id goes to `pid`. False, with the system's
    // reason in `why`, when it could not be started.
    bool startDetached(QString *why = nullptr, qint64 *pid = nullptr) const;
};
