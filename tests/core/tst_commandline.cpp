// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/commandline.h"
#include "core/app/version.h"

#include <QProcess>
#include <QTest>

// CommandLine::answer gives exit status and stream texts when the program should reply on the
// terminal, and nothing when the window should start; forQt and the built program itself are
// checked too.
class CommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void windowStarts_data();
    void windowStarts();
    void answeredOnTheTerminal_data();
    void answeredOnTheTerminal();
    void helpListsOnlyTheProgramsOwnOptions();
    void qtGetsItsOptionsInTheFormItReads_data();
    void qtGetsItsOptionsInTheFormItReads();
    void programAnswersOnTheStreamsItIsGiven_data();
    void programAnswersOnTheStreamsItIsGiven();
};

namespace {

// The program name comes first, as in argv; arguments are split at single spaces, and an empty
// string adds none, since splitting it would give one empty argument.
QStringList commandLine(const QString &arguments) {
    QStringList list{QStringLiteral("tallowmere")};
    if (!arguments.isEmpty())
        list += arguments.split(QLatin1Char(' '));
    return list;
}

} // namespace

void CommandLineTest::windowStarts_data() {
    QTest::addColumn<QString>("arguments");
    // For every row answer must give nothing, so the window starts with these arguments left for
    // Qt.
    QTest::newRow("nothing") << "";
    // Qt takes these for itself once the application exists; they must reach it.
    QTest::newRow("platform") << "-platform offscreen";
    QTest::newRow("X11 display and geometry") << "-display :1 -geometry 640x480+10+10";
    // The values "-0-0" begin with dashes, so this checks that an option's value is not read as
    // further options.
    QTest::newRow("geometry anchored at the bottom right") << "-geometry 640x480-0-0";
    QTest::newRow("style, both spellings") << "-style fusion -style=windows";
    QTest::newRow("= after two dashes") << "--platform=offscreen --geometry=640x480";
    QTest::newRow("style sheet") << "-stylesheet my.qss";
    QTest::newRow("two dashes, as Qt also takes them") << "--platform offscreen --reverse";
    QTest::newRow("window title and icon") << "-qwindowtitle Favourites -qwindowicon star.png";
    QTest::newRow("flags") << "-nograb -reverse -widgetcount";
}

void CommandLineTest::windowStarts() {
    QFETCH(QString, arguments);
    const auto given = CommandLine::answer(commandLine(arguments));
    // On a wrong answer the message shows the error text that would have been printed.
    QVERIFY2(!given, qPrintable(given ? given->standardError : QString()));
}

void CommandLineTest::answeredOnTheTerminal_data() {
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<int>("exitStatus");
    QTest::addColumn<QString>("standardOutput");
    QTest::addColumn<QString>("standardError");
    // The macro's text joins the adjacent literals, so the expected line is the program name, the
    // version and a line break.
    const QString version = QStringLiteral("tallowmere " TALLOWMERE_VERSION "\n");
    QTest::newRow("--version") << "--version" << 0 << version << "";
    QTest::newRow("-v") << "-v" << 0 << version << "";
    QTest::newRow("version after a Qt option")
        << "-geometry 640x480 --version" << 0 << version << "";
    // Errors exit with status 2 and print nothing on standard output; the second line points to
    // --help.
    QTest::newRow("unknown option")
        << "--bogus" << 2 << ""
        << "tallowmere: Unknown option 'bogus'.\nTry 'tallowmere --help' for more information.\n";
    // An unknown option is refused even when --version comes first, so no version is printed
    // beside an error.
    QTest::newRow("unknown option beside --version")
        << "--version --bogus" << 2 << ""
        << "tallowmere: Unknown option 'bogus'.\nTry 'tallowmere --help' for more information.\n";
    // One dash and a word is one option, as Qt's own are, not -b -o -g -u -s.
    QTest::newRow("unknown word after one dash")
        << "-bogus" << 2 << ""
        << "tallowmere: Unknown option 'bogus'.\nTry 'tallowmere --help' for more information.\n";
    // -platform needs a value, and at the end of the line it has none.
    QTest::newRow("Qt option without its value")
        << "-platform" << 2 << ""
        << "tallowmere: Missing value after '-platform'.\nTry 'tallowmere --help' for more "
           "information.\n";
    // --version takes no value, so "=2" is refused rather than ignored.
    QTest::newRow("value for a flag")
        << "--version=2" << 2 << ""
        << "tallowmere: Unexpected value after '--version'.\nTry 'tallowmere --help' for more "
           "information.\n";
    // A bare word is taken for a file name, which the program refuses.
    QTest::newRow("a file name")
        << "favsvrs.dat" << 2 << ""
        << "tallowmere: Unexpected argument 'favsvrs.dat': the program takes no file "
           "names.\nTry 'tallowmere --help' for more information.\n";
}

void CommandLineTest::answeredOnTheTerminal() {
    QFETCH(QString, arguments);
    const auto given = CommandLine::answer(commandLine(arguments));
    QVERIFY(given);
    QTEST(given->exitStatus, "exitStatus");
    QTEST(given->standardOutput, "standardOutput");
    QTEST(given->standardError, "standardError");
}

// Four spellings, the last after a Qt option, must all print help on standard output, with nothing
// on standard error and status 0.
void CommandLineTest::helpListsOnlyTheProgramsOwnOptions() {
    for (const QString &asked : {QStringLiteral("--help"), QStringLiteral("-h"),
                                 QStringLiteral("-?"), QStringLiteral("-style fusion --help")}) {
        const auto given = CommandLine::answer(commandLine(asked));
        QVERIFY(given);
        QCOMPARE(given->exitStatus, 0);
        QCOMPARE(given->standardError, QString());
        const QString help = given->standardOutput;
        QVERIFY2(help.startsWith(QStringLiteral("Usage: ")), qPrintable(help));
        QVERIFY(help.contains(QStringLiteral("Half-Life")));
        QVERIFY(help.contains(QStringLiteral("-h, --help, -?")));
        QVERIFY(help.contains(QStringLiteral("-v, --version")));
        // Qt's options are accepted but are Qt's to document.
        QVERIFY(!help.contains(QStringLiteral("--geometry")));
        QVERIFY(!help.contains(QStringLiteral("--platform")));
    }
}

// Qt's own options given as "--name=value" or "-name=value" must reach Qt as "-name value";
// anything else passes through untouched.
void CommandLineTest::qtGetsItsOptionsInTheFormItReads_data() {
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("forQt");
    QTest::newRow("unchanged") << "-platform offscreen --reverse"
                               << "-platform offscreen --reverse";
    QTest::newRow("two dashes and =") << "--platform=offscreen"
                                      << "-platform offscreen";
    QTest::newRow("one dash and =") << "-style=fusion"
                                    << "-style fusion";
    QTest::newRow("X11 options") << "--display=:1 --geometry=640x480+0+0"
                                 << "-display :1 -geometry 640x480+0+0";
    // Only the first "=" separates name and value; the rest stays in the value.
    QTest::newRow("= inside the value") << "--qwindowtitle=a=b"
                                        << "-qwindowtitle a=b";
    // Not Qt's: left for the program's own parser, which refuses them.
    QTest::newRow("the program's own and unknown options") << "--version=1 --bogus=x"
                                                           << "--version=1 --bogus=x";
}

void CommandLineTest::qtGetsItsOptionsInTheFormItReads() {
    QFETCH(QString, given);
    QFETCH(QString, forQt);
    // The whole list is compared, program name included, so forQt must keep that name first and
    // unchanged.
    QCOMPARE(CommandLine::forQt(commandLine(given)), commandLine(forQt));
}

void CommandLineTest::programAnswersOnTheStreamsItIsGiven_data() {
    // Bytes rather than text, since they are compared with the raw streams of the process;
    // expected output is only a beginning.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitStatus");
    QTest::addColumn<QByteArray>("standardOutput");
    QTest::addColumn<QByteArray>("standardError");
    QTest::newRow("--version") << QStringList{"--version"} << 0
                               << QByteArray("tallowmere " TALLOWMERE_VERSION "\n") << QByteArray();
    QTest::newRow("--help") << QStringList{"--help"} << 0 << QByteArray("Usage: ") << QByteArray();
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << QByteArray()
                                    << QByteArray("tallowmere: Unknown option 'bogus'.\n");
}

// The program itself, as a script or a terminal starts it with its output
// taken. On Windows it is a GUI program, which has no console of its own:
// its answers must still reach the streams its caller gave it.
void CommandLineTest::programAnswersOnTheStreamsItIsGiven() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitStatus);
    QFETCH(QByteArray, standardOutput);
    QFETCH(QByteArray, standardError);
    QProcess program;
    // TALLOWMERE_PROGRAM gives the built program's path; it is started with the row's arguments,
    // each of which gets a terminal answer.
    program.start(QStringLiteral(TALLOWMERE_PROGRAM), arguments);
    // Sixty seconds allow a slow start; on a timeout or a failure to start, the message is the
    // process's error text.
    QVERIFY2(program.waitForFinished(60000), qPrintable(program.errorString()));
    // A crash ends the process abnormally; only after a normal exit is the exit code worth
    // comparing.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitStatus);
    // Windows writes its text streams with CR LF.
    const QByteArray out = program.readAllStandardOutput().replace("\r\n", "\n");
    const QByteArray err = program.readAllStandardError().replace("\r\n", "\n");
    // An empty expectation requires an empty stream; otherwise only the beginning is checked, so
    // "Usage: " stands for the whole help and the error's hint line is left out.
    QVERIFY2(standardOutput.isEmpty() ? out.isEmpty() : out.startsWith(standardOutput),
             out.constData());
    QVERIFY2(standardError.isEmpty() ? err.isEmpty() : err.startsWith(standardError),
             err.constData());
}

// A core application without a GUI is made before the tests run.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_commandline.moc"
