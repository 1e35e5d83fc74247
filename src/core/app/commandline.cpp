// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/commandline.h"

#include "core/app/version.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <iterator>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace {

const QString programName = QStringLiteral("tallowmere");

// QGuiApplication, QApplication and the X11 platform take these out of the
// command line themselves, after this parser has seen it. They are accepted
// here so that they keep working, and left out of the help.
const char *const qtOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowtitle",
    "qwindowicon", "session", "style", "stylesheet", "qmljsdebugger",
    // Taken by the X11 platform only.
    "display", "geometry", "title", "icon", "name", "visual"};
const char *const qtFlags[] = {"reverse", "widgetcount", "testability", "qdevel", "qdebug",
                               // Taken by the X11 platform only.
                               "nograb", "dograb"};

void addHidden(QCommandLineParser &parser, const char *name, bool takesValue) {
    QCommandLineOption option(QString::fromLatin1(name));
    if (takesValue)
        option.setValueName(QStringLiteral("value"));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
}

#ifdef Q_OS_WIN
// The program is a GUI program on Windows, started without a console. Its
// output reaches whatever the caller redirected it to; else the console of
// the program that started it (cmd, PowerShell), by attaching to it. Started
// from Explorer or a shortcut there is no console at all: false, and the text
// is shown in a box instead.
bool reachTerminal() {
    const auto usable = [](DWORD which) {
        const HANDLE handle = GetStdHandle(which);
        return handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
    };
    const bool out = usable(STD_OUTPUT_HANDLE);
    const bool err = usable(STD_ERROR_HANDLE);
    if (out && err)
        return true;
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return out || err;
    const bool reopenedOut = out || std::freopen("CONOUT$", "w", stdout) != nullptr;
    const bool reopenedErr = err || std::freopen("CONOUT$", "w", stderr) != nullptr;
    return reopenedOut && reopenedErr;
}

void showInABox(const CommandLine::Answer &given) {
    const QString text = (given.standardOutput + given.standardError).trimmed();
    MessageBoxW(nullptr, reinterpret_cast<const wchar_t *>(text.utf16()), L"The Tallowmere",
                MB_OK | (given.exitStatus == 0 ? MB_ICONINFORMATION : MB_ICONWARNING));
}
#endif

QString usageError(const QString &what) {
    return QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n").arg(programName, what);
}

} // namespace

namespace CommandLine {

std::optional<Answer> answer(const QStringList &arguments) {
    QCommandLineParser parser;
    // Qt's own options are single words after one dash (-geometry), never a
    // bundle of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Edits the favourite servers of Half-Life (favsvrs.dat) from outside the "
                       "game.\n\nQt's own options, such as -platform, -style and, under X11, "
                       "-display and -geometry, are passed on to Qt."));
    const QCommandLineOption help(
        {QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")},
        QStringLiteral("Shows this help and ends."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Shows the version and ends."));
    parser.addOption(help);
    parser.addOption(version);
    for (const char *name : qtOptionsWithValue)
        addHidden(parser, name, true);
    for (const char *name : qtFlags)
        addHidden(parser, name, false);

    if (!parser.parse(arguments))
        return Answer{UsageErrorStatus, {}, usageError(parser.errorText())};
    if (!parser.positionalArguments().isEmpty())
        return Answer{
            UsageErrorStatus,
            {},
            usageError(QStringLiteral("Unexpected argument '%1': the program takes no file names.")
                           .arg(parser.positionalArguments().constFirst()))};
    if (parser.isSet(help))
        return Answer{0, parser.helpText(), {}};
    if (parser.isSet(version))
        return Answer{
            0, QStringLiteral("%1 %2\n").arg(programName, QStringLiteral(TALLOWMERE_VERSION)), {}};
    return std::nullopt;
}

QStringList forQt(const QStringList &arguments) {
    QStringList forQt;
    forQt.reserve(arguments.size());
    for (const QString &argument : arguments) {
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        const qsizetype dashes = argument.startsWith(QLatin1String("--")) ? 2
                                 : argument.startsWith(QLatin1Char('-'))  ? 1
                                                                          : 0;
        if (forQt.isEmpty() || dashes == 0 || equals < 0) {
            forQt.append(argument);
            continue;
        }
        const QString name = argument.mid(dashes, equals - dashes);
        const bool qtTakesValue =
            std::any_of(std::begin(qtOptionsWithValue), std::end(qtOptionsWithValue),
                        [&name](const char *option) { return name == QLatin1String(option); });
        if (!qtTakesValue) {
            forQt.append(argument);
            continue;
        }
        forQt.append(QLatin1Char('-') + name);
        forQt.append(argument.mid(equals + 1));
    }
    return forQt;
}

std::optional<int> answerOnTerminal(int &argc, char **argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (!answer(arguments))
        return std::nullopt;
    // Only now, and only a core application: it needs no display, and it lets
    // the help name the program as it was called.
    QCoreApplication terminal(argc, argv);
    const Answer given = *answer(QCoreApplication::arguments());
#ifdef Q_OS_WIN
    if (!reachTerminal()) {
        showInABox(given);
        return given.exitStatus;
    }
#endif
    std::fputs(given.standardOutput.toLocal8Bit().constData(), stdout);
    std::fputs(given.standardError.toLocal8Bit().constData(), stderr);
    return given.exitStatus;
}

} // namespace CommandLine
