// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/join/gamestart.h"

#include <QProcess>

bool GameStart::startDetached(QString *why, qint64 *pid) const {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workingFolder);
    process.setProcessEnvironment(environment);
    // Nothing the game could read waits behind this program's input. Its
    // output (Wine's complaints, say) goes where this program's goes: to the
    // terminal of a user who started it from one to see why.
    process.setStandardInputFile(QProcess::nullDevice());
    if (process.startDetached(pid))
        return true;
    if (why)
        *why = process.errorString();
    return false;
}
