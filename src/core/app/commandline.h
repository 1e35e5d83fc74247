// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The few things the program answers on the terminal instead of opening its
// window: --help, --version and a command line it does not understand. They
// are decided before any QApplication exists, because a QApplication without
// a display ends the program before it could answer.
namespace CommandLine {

// The text and exit status the terminal gets.
struct Answer {
    int exitStatus = 0;
    QString standardOutput;
    QString standardError;
};

// Status for a command line the program does not understand, as other command
// line tools use it.
inline constexpr int UsageErrorStatus = 2;

// Nothing when the window is to start; otherwise what to print and the exit
// status. `arguments` starts with the program's own name, as argv does. Qt's
// own options (-platform, -style, and under X11 -display, -geometry and the
// like) are accepted and left for QApplication. The help's usage line names
// the program as QCoreApplication::arguments() has it.
std::optional<Answer> answer(const QStringList &arguments);

// The command line as Qt reads it. Qt's own parsers know `-platform value`
// and `--platform value`, but not `--platform=value`, which this program's
// parser accepts: left as it is, Qt would start on its default platform, and
// without a display end the program at once. Each Qt option written with
// "=" becomes the option and its value as two arguments.
QStringList forQt(const QStringList &arguments);

// Answers the command line on the terminal when it asks for an answer, and
// returns the exit status; nothing when the window is to start.
std::optional<int> answerOnTerminal(int &argc, char **argv);

} // namespace CommandLine
