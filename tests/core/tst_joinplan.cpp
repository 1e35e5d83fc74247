// SPDX-License-Identifier: GPL-3.0-or-later
// What Join starts: which rows may be joined, the game's command line on
// each system, the Wine prefix, the server's mod and password, what the
// server's reply asks of a Join, a join command of the user's own, and the
// start itself, with a stand-in program in place of the game and of Wine.

#include "core/favfile/gamepaths.h"
#include "core/join/gamestart.h"
#include "core/join/joinaddress.h"
#include "core/join/joinpassword.h"
#include "core/join/joinplan.h"
#include "core/join/joinreview.h"
#include "core/join/modfolder.h"
#include "core/join/runninggame.h"
#include "core/settings/settingskeys.h"
#include "core/settings/settingsstore.h"
#include "core/status/statusreply.h"
#include "joinstandin.h"
#include "testsettingsstore.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// QFETCH and addColumn need each of these types registered with the meta-type system; the two
// optionals carry "no refusal" as an empty value.
Q_DECLARE_METATYPE(JoinPlatform)
Q_DECLARE_METATYPE(JoinPlan::Problem)
Q_DECLARE_METATYPE(std::optional<JoinAddress::Refusal>)
Q_DECLARE_METATYPE(ModFolder::Verdict)
Q_DECLARE_METATYPE(std::optional<JoinPassword::Refusal>)

namespace {

// The variable that tells Wine which prefix to use; the plan sets, keeps or removes it, and the
// tests look it up by this name.
const QString kWinePrefix = QStringLiteral("WINEPREFIX");

// Folders under one temporary root, named with '/' and made natively.
class Folders {
public:
    // cleanPath folds ".", ".." and repeated separators before native separators are applied, so
    // two spellings of one folder give the same text to compare with a plan's output.
    QString path(const QString &relative) const {
        return QDir::toNativeSeparators(QDir::cleanPath(m_root.filePath(relative)));
    }
    // mkpath makes every missing parent; its result is not checked, and the path is returned
    // either way.
    QString make(const QString &relative) const {
        QDir().mkpath(path(relative));
        return path(relative);
    }
    // A game folder with its hl.exe, stored as HLPath is.
    QString game(const QString &relative) const {
        // An empty hl.exe is enough for a plan to accept the folder. The value returned is the
        // stored form, which is the form a request's game folder is given in.
        make(relative);
        QFile exe(path(relative + QStringLiteral("/hl.exe")));
        if (!exe.open(QIODevice::WriteOnly))
            qFatal("cannot make %s", qPrintable(exe.fileName()));
        return GamePaths::storedForm(path(relative));
    }

private:
    // Removed, with everything below it, when the Folders object goes out of scope, so each test's
    // folders are gone at the test's end.
    QTemporaryDir m_root;
};

JoinAddress server(const char *address = "10.1.2.3", quint16 port = 27015) {
    return {QString::fromLatin1(address), port};
}

// A request for the game's own server, mod and password left out.
JoinRequest requestFor(const QString &gameFolder, const JoinAddress &server,
                       const QStringList &command, JoinPlatform platform,
                       const QProcessEnvironment &environment) {
    // Fields not set here, such as mod and password, keep JoinRequest's defaults; tests that need
    // them set them on the returned copy.
    JoinRequest request;
    request.gameFolder = gameFolder;
    request.server = server;
    request.joinCommand = command;
    request.platform = platform;
    request.environment = environment;
    return request;
}

// Expected paths of files in the game folder are built with GamePaths::inFolder, and the plan's
// program and missing file are compared against them.
QString inGame(const QString &folder, const char *name) {
    return GamePaths::inFolder(folder, QString::fromLatin1(name));
}

} // namespace

class JoinPlanTest : public QObject {
    Q_OBJECT
private slots:
    void onlyPlainAddressesCanBeJoined_data();
    void onlyPlainAddressesCanBeJoined();
    void theGamesOwnCommandLine_data();
    void theGamesOwnCommandLine();
    void aGameReachedThroughALinkFindsItsPrefix();
    void noWineOnThePath_data();
    void noWineOnThePath();
    void noGameOrNoFolder_data();
    void noGameOrNoFolder();
    void placeholdersAreReplacedInsideWordsOnly_data();
    void placeholdersAreReplacedInsideWordsOnly();
    void theServersModFolder_data();
    void theServersModFolder();
    void thePasswordOnTheCommandLine_data();
    void thePasswordOnTheCommandLine();
    void whatTheReplyAsksOfAJoin_data();
    void whatTheReplyAsksOfAJoin();
    void modAndPasswordInAJoinCommand_data();
    void modAndPasswordInAJoinCommand();
    void aFolderNamedLikeAPlaceholderIsNotReplacedAgain();
    void joinCommandReplacesTheWholeCommandLine_data();
    void joinCommandReplacesTheWholeCommandLine();
    void joinCommandAsAUserWritesIt_data();
    void joinCommandAsAUserWritesIt();
    void joinCommandKeepsEveryWordThroughTheStore();
    void startRunsExactlyThePlan_data();
    void startRunsExactlyThePlan();
    void aFailedStartSaysWhy();
    void aStartedGameIsFollowedUntilItEnds();
};

void JoinPlanTest::onlyPlainAddressesCanBeJoined_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("port");
    // "a.b.c.d:port" as the game gets it, or empty when refused.
    QTest::addColumn<QString>("joined");
    QTest::addColumn<std::optional<JoinAddress::Refusal>>("refusal");
    using R = JoinAddress::Refusal;
    const std::optional<R> none;

    QTest::newRow("plain") << "192.168.0.10"
                           << "27015"
                           << "192.168.0.10:27015" << none;
    QTest::newRow("loopback, lowest port") << "127.0.0.1"
                                           << "1"
                                           << "127.0.0.1:1" << none;
    QTest::newRow("highest groups and port") << "223.255.255.254"
                                             << "65535"
                                             << "223.255.255.254:65535" << none;
    // Each group and the port are read as decimal numbers and written back without leading zeros:
    // 010 becomes 10, and 00080 becomes 80.
    QTest::newRow("leading zeros written as numbers") << "010.001.000.009"
                                                      << "00080"
                                                      << "10.1.0.9:80" << none;
    QTest::newRow("host name") << "hl.example.invalid"
                               << "27015"
                               << "" << std::optional(R::NotIPv4);
    QTest::newRow("leading space") << " 1.2.3.4"
                                   << "27015"
                                   << "" << std::optional(R::NotIPv4);
    QTest::newRow("trailing space") << "1.2.3.4 "
                                    << "27015"
                                    << "" << std::optional(R::NotIPv4);
    QTest::newRow("letters before") << "x1.2.3.4"
                                    << "27015"
                                    << "" << std::optional(R::NotIPv4);
    QTest::newRow("a command after") << "1.2.3.4;rm -rf ~"
                                     << "27015"
                                     << "" << std::optional(R::NotIPv4);
    QTest::newRow("a command instead") << "$(reboot)"
                                       << "27015"
                                       << "" << std::optional(R::NotIPv4);
    QTest::newRow("an option") << "-game"
                               << "27015"
                               << "" << std::optional(R::NotIPv4);
    // The port belongs in its own field; an address that carries ":27015" is not an IPv4 address.
    QTest::newRow("address with its port") << "1.2.3.4:27015"
                                           << "27015"
                                           << "" << std::optional(R::NotIPv4);
    QTest::newRow("group past 255") << "1.2.3.256"
                                    << "27015"
                                    << "" << std::optional(R::NotIPv4);
    // The value 4 would fit, but a group of four digits is refused. Likewise a six-digit port
    // below is refused, although 027015 is 27015 as a number.
    QTest::newRow("four-digit group") << "1.2.3.0004"
                                      << "27015"
                                      << "" << std::optional(R::NotIPv4);
    QTest::newRow("three groups") << "1.2.3"
                                  << "27015"
                                  << "" << std::optional(R::NotIPv4);
    QTest::newRow("five groups") << "1.2.3.4.5"
                                 << "27015"
                                 << "" << std::optional(R::NotIPv4);
    QTest::newRow("empty group") << "1..3.4"
                                 << "27015"
                                 << "" << std::optional(R::NotIPv4);
    QTest::newRow("empty") << ""
                           << "27015"
                           << "" << std::optional(R::NotIPv4);
    // Only ASCII digits count: a digit of another script in the last group is refused.
    QTest::newRow("digits of another script") << QString::fromUtf8("1.2.3.\xd9\xa4") << "27015"
                                              << "" << std::optional(R::NotIPv4);
    // Well-formed addresses that cannot name one server are refused with their own reason,
    // NotOneServer, rather than NotIPv4.
    QTest::newRow("this network") << "0.1.2.3"
                                  << "27015"
                                  << "" << std::optional(R::NotOneServer);
    QTest::newRow("multicast") << "224.0.0.1"
                               << "27015"
                               << "" << std::optional(R::NotOneServer);
    QTest::newRow("broadcast") << "255.255.255.255"
                               << "27015"
                               << "" << std::optional(R::NotOneServer);
    // Ports run from 1 to 65535 and must be plain digits; a sign, a space or trailing text gives
    // BadPort.
    QTest::newRow("port 0") << "1.2.3.4"
                            << "0"
                            << "" << std::optional(R::BadPort);
    QTest::newRow("port past 65535") << "1.2.3.4"
                                     << "65536"
                                     << "" << std::optional(R::BadPort);
    QTest::newRow("six-digit port") << "1.2.3.4"
                                    << "027015"
                                    << "" << std::optional(R::BadPort);
    QTest::newRow("empty port") << "1.2.3.4"
                                << ""
                                << "" << std::optional(R::BadPort);
    QTest::newRow("port with a sign") << "1.2.3.4"
                                      << "+80"
                                      << "" << std::optional(R::BadPort);
    QTest::newRow("port with a space") << "1.2.3.4"
                                       << " 80"
                                       << "" << std::optional(R::BadPort);
    QTest::newRow("port with a command") << "1.2.3.4"
                                         << "27015;id"
                                         << "" << std::optional(R::BadPort);
}

void JoinPlanTest::onlyPlainAddressesCanBeJoined() {
    QFETCH(QString, address);
    QFETCH(QString, port);
    QFETCH(QString, joined);
    QFETCH(std::optional<JoinAddress::Refusal>, refusal);
    // why starts at a refusal other than the expected one, so the final comparison passes only if
    // parse wrote the reason itself.
    JoinAddress::Refusal why = JoinAddress::Refusal::BadPort;
    if (refusal == JoinAddress::Refusal::BadPort)
        why = JoinAddress::Refusal::NotIPv4;
    const std::optional<JoinAddress> parsed = JoinAddress::parse(address, port, &why);
    // A row with an empty "joined" expects parsing to fail; otherwise text() must give the
    // normalised "a.b.c.d:port".
    QCOMPARE(parsed.has_value(), !joined.isEmpty());
    if (parsed)
        QCOMPARE(parsed->text(), joined);
    else
        QCOMPARE(why, *refusal);
}

// The game folder is `game` under a root; `drive_c` folders are made where
// `prefixes` says. `expectedPrefix` is a folder under the root, "inherited"
// for the environment's own value, or empty for no WINEPREFIX at all.
void JoinPlanTest::theGamesOwnCommandLine_data() {
    QTest::addColumn<JoinPlatform>("platform");
    QTest::addColumn<QString>("game");
    QTest::addColumn<QStringList>("prefixes");
    QTest::addColumn<QString>("inherited");
    QTest::addColumn<QString>("expectedPrefix");

    // The game folder sits under "wine/drive_c", so the folder "wine" is the prefix that these
    // rows expect.
    const QString steam = QStringLiteral("wine/drive_c/Program Files/Valve/Half-Life");
    const QStringList oneWinePrefix = {QStringLiteral("wine")};
    QTest::newRow("Wine: inside a prefix") << JoinPlatform::Wine << steam << oneWinePrefix << ""
                                           << "wine";
    // A prefix found above the game replaces whatever WINEPREFIX the environment brought.
    QTest::newRow("Wine: inside a prefix, another one inherited")
        << JoinPlatform::Wine << steam << oneWinePrefix << "/elsewhere/.wine"
        << "wine";
    // Both outer and inner hold a drive_c above the game; the nearest one, inner, wins.
    QTest::newRow("Wine: the nearest of two prefixes")
        << JoinPlatform::Wine << "outer/drive_c/users/me/inner/drive_c/Half-Life"
        << QStringList{"outer", "outer/drive_c/users/me/inner"} << ""
        << "outer/drive_c/users/me/inner";
    QTest::newRow("Wine: outside any prefix")
        << JoinPlatform::Wine << "games/Half-Life" << QStringList{"other"} << ""
        << "";
    // With no prefix above the game, the environment's own WINEPREFIX passes through; when the
    // environment has none (the row above), none is added.
    QTest::newRow("Wine: outside, the user's own prefix kept")
        << JoinPlatform::Wine << "games/Half-Life" << QStringList{} << "/home/me/.wine-hl"
        << "inherited";
    // The drive_c made here lies inside the game folder itself, and the plan sets no prefix for
    // it.
    QTest::newRow("Wine: drive_c inside the game folder is not a prefix above it")
        << JoinPlatform::Wine << "games/Half-Life" << QStringList{"games/Half-Life"} << ""
        << "";
    // On Windows the plan leaves WINEPREFIX alone: an absent one stays absent, and an inherited
    // value is kept as it is.
    QTest::newRow("Windows: hl.exe itself, no prefix")
        << JoinPlatform::Windows << steam << oneWinePrefix << ""
        << "";
    QTest::newRow("Windows: the environment as it is")
        << JoinPlatform::Windows << steam << oneWinePrefix << "C:\\wine"
        << "inherited";
}

void JoinPlanTest::theGamesOwnCommandLine() {
    QFETCH(JoinPlatform, platform);
    QFETCH(QString, game);
    QFETCH(QStringList, prefixes);
    QFETCH(QString, inherited);
    QFETCH(QString, expectedPrefix);
    Folders folders;
    JoinStandIn standIn;
    const QString wine = standIn.onPath(QStringLiteral("wine"));
    for (const QString &prefix : prefixes)
        folders.make(prefix + QStringLiteral("/drive_c"));
    const QString gameFolder = folders.game(game);

    // The test process's own WINEPREFIX is removed first, so only the row's inherited value can
    // reach the plan.
    QProcessEnvironment environment = standIn.environment();
    environment.remove(kWinePrefix);
    if (!inherited.isEmpty())
        environment.insert(kWinePrefix, inherited);
    // An empty command list asks for the game's own command line, not a join command.
    const JoinPlan plan = JoinPlan::make(
        requestFor(gameFolder, server("10.1.2.3", 27016), QStringList{}, platform, environment));

    QCOMPARE(plan.problem(), JoinPlan::Problem::None);
    QVERIFY(!plan.usesJoinCommand());
    const GameStart &start = plan.start();
    // The game gets the console and a connect to the address as text; on Wine the hl.exe path
    // comes first, as wine's own first argument.
    const QStringList gameArguments = {"-console", "+connect", "10.1.2.3:27016"};
    if (platform == JoinPlatform::Windows) {
        QCOMPARE(start.program, inGame(gameFolder, "hl.exe"));
        QCOMPARE(start.arguments, gameArguments);
    } else {
        QCOMPARE(start.program, QDir::toNativeSeparators(wine));
        QCOMPARE(start.arguments, QStringList{inGame(gameFolder, "hl.exe")} + gameArguments);
    }
    QCOMPARE(start.workingFolder, gameFolder);

    // expected starts as the environment given to the plan and takes only the row's WINEPREFIX
    // change; every other variable must come through unchanged.
    QProcessEnvironment expected = environment;
    if (expectedPrefix.isEmpty())
        expected.remove(kWinePrefix);
    else if (expectedPrefix != QLatin1String("inherited"))
        expected.insert(kWinePrefix, folders.path(expectedPrefix));
    // value() of an absent variable is empty, the same as an empty value, so presence is compared
    // separately.
    QCOMPARE(start.environment.value(kWinePrefix), expected.value(kWinePrefix));
    QCOMPARE(start.environment.contains(kWinePrefix), expected.contains(kWinePrefix));
    // Nothing else of the environment changes.
    QCOMPARE(start.environment.toStringList(), expected.toStringList());
}

void JoinPlanTest::aGameReachedThroughALinkFindsItsPrefix() {
#ifdef Q_OS_WIN
    QSKIP("Windows runs hl.exe itself; only Wine has prefixes");
#else
    Folders folders;
    folders.make(QStringLiteral("wine/drive_c"));
    folders.game(QStringLiteral("wine/drive_c/Half-Life"));
    folders.make(QStringLiteral("home"));
    QVERIFY(QFile::link(folders.path(QStringLiteral("wine/drive_c/Half-Life")),
                        folders.path(QStringLiteral("home/Half-Life"))));
    // The path goes through a link that lies outside the prefix. The prefix found is that of the
    // link's target, in canonical form, so it is compared with the canonical path of "wine".
    QCOMPARE(JoinPlan::winePrefixFor(folders.path(QStringLiteral("home/Half-Life"))),
             QFileInfo(folders.path(QStringLiteral("wine"))).canonicalFilePath());
#endif
}

void JoinPlanTest::noWineOnThePath_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("notAProgram");
    // This PATH names bin, which holds no wine.
    QTest::newRow("a PATH without it") << "bin" << false;
    QTest::newRow("no PATH at all") << "" << false;
    // bin/wine exists, but it is a folder and does not count as the wine program.
    QTest::newRow("a folder called wine") << "bin" << true;
}

void JoinPlanTest::noWineOnThePath() {
    QFETCH(QString, path);
    QFETCH(bool, notAProgram);
    Folders folders;
    const QString gameFolder = folders.game(QStringLiteral("Half-Life"));
    folders.make(QStringLiteral("bin"));
    if (notAProgram)
        folders.make(QStringLiteral("bin/wine"));
    // The environment starts empty rather than from the system, so a wine installed on the test
    // machine cannot be found.
    QProcessEnvironment environment;
    if (!path.isEmpty())
        environment.insert(QStringLiteral("PATH"), folders.path(path));

    const JoinPlan plan = JoinPlan::make(
        requestFor(gameFolder, server(), QStringList{}, JoinPlatform::Wine, environment));
    QCOMPARE(plan.problem(), JoinPlan::Problem::NoWine);
    // missing() names the program that was looked for, not a path.
    QCOMPARE(plan.missing(), QStringLiteral("wine"));
    // Windows starts the game itself and never misses Wine.
    const JoinPlan onWindows = JoinPlan::make(
        requestFor(gameFolder, server(), QStringList{}, JoinPlatform::Windows, environment));
    QCOMPARE(onWindows.problem(), JoinPlan::Problem::None);
}

void JoinPlanTest::noGameOrNoFolder_data() {
    QTest::addColumn<JoinPlatform>("platform");
    QTest::newRow("Wine") << JoinPlatform::Wine;
    QTest::newRow("Windows") << JoinPlatform::Windows;
}

void JoinPlanTest::noGameOrNoFolder() {
    QFETCH(JoinPlatform, platform);
    Folders folders;
    JoinStandIn standIn;
    standIn.onPath(QStringLiteral("wine"));
    standIn.onPath(QStringLiteral("mygame"));
    // Made without an hl.exe.
    const QString empty = GamePaths::storedForm(folders.make(QStringLiteral("Half-Life")));
    // Never made.
    const QString gone = GamePaths::storedForm(folders.path(QStringLiteral("gone")));

    JoinPlan plan =
        JoinPlan::make(requestFor(empty, server(), QStringList{}, platform, standIn.environment()));
    // The plan names the file it needed: hl.exe inside the game folder.
    QCOMPARE(plan.problem(), JoinPlan::Problem::NoGame);
    QCOMPARE(plan.missing(), inGame(empty, "hl.exe"));

    plan =
        JoinPlan::make(requestFor(gone, server(), QStringList{}, platform, standIn.environment()));
    // A missing folder is reported as NoGameFolder rather than NoGame, though hl.exe is missing
    // too, and missing() then gives the folder itself.
    QCOMPARE(plan.problem(), JoinPlan::Problem::NoGameFolder);
    QCOMPARE(plan.missing(), gone);

    // A join command of one's own need not start hl.exe; it still runs in
    // the game folder, which must be there.
    plan = JoinPlan::make(
        requestFor(empty, server(), QStringList{"mygame"}, platform, standIn.environment()));
    QCOMPARE(plan.problem(), JoinPlan::Problem::None);
    plan = JoinPlan::make(
        requestFor(gone, server(), QStringList{"mygame"}, platform, standIn.environment()));
    QCOMPARE(plan.problem(), JoinPlan::Problem::NoGameFolder);
}

void JoinPlanTest::placeholdersAreReplacedInsideWordsOnly_data() {
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("game");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("expected");
    // Filled in with the address 10.1.0.9, the port 80, the folder
    // "/games/Half Life", and the mod and password of each row.
    QTest::newRow("each its own word")
        << QStringList{"run", "{address}", "{port}", "{folder}"} << ""
        << "" << QStringList{"run", "10.1.0.9", "80", "/games/Half Life"};
    // A placeholder inside a word is replaced in place, and the word stays one argument even with
    // the spaces of the folder.
    QTest::newRow("inside a word, which stays one word")
        << QStringList{"run", "+connect {address}:{port}", "--dir={folder}/valve"} << ""
        << "" << QStringList{"run", "+connect 10.1.0.9:80", "--dir=/games/Half Life/valve"};
    QTest::newRow("twice in a word") << QStringList{"{port}{port}", "{address}-{address}"} << ""
                                     << "" << QStringList{"8080", "10.1.0.9-10.1.0.9"};
    QTest::newRow("in the program's own word")
        << QStringList{"{folder}/start.sh", "x"} << ""
        << "" << QStringList{"/games/Half Life/start.sh", "x"};
    // Only the exact lowercase names in single braces are replaced: "{{port}}" gives "{80}", and
    // other spellings such as {Game} stay as they are.
    QTest::newRow("other braces left alone")
        << QStringList{"{Address}", "{addr}", "{port",     "port}",
                       "{{port}}",  "{}",     "{folder }", "{Game}"}
        << "cstrike"
        << "" << QStringList{"{Address}", "{addr}", "{port",     "port}",
                             "{80}",      "{}",     "{folder }", "{Game}"};
    // Words never go through a shell, so these characters stay exactly as written around the
    // replaced values.
    QTest::newRow("shell characters are only characters")
        << QStringList{"run", "; rm -rf ~ $(x) `y` | z > w", "\"{port}\"", "'{address}'", "*"} << ""
        << "" << QStringList{"run", "; rm -rf ~ $(x) `y` | z > w", "\"80\"", "'10.1.0.9'", "*"};
    // An empty word that holds no placeholder is kept as an empty argument.
    QTest::newRow("empty words kept") << QStringList{"run", "", "{port}", ""} << ""
                                      << "" << QStringList{"run", "", "80", ""};

    const QStringList both = {"run",       "-console",   "-game",    "{game}",
                              "+password", "{password}", "+connect", "{address}:{port}"};
    QTest::newRow("mod and password")
        << both << "cstrk13"
        << "pass word" << QStringList{"run",       "-console",  "-game",    "cstrk13",
                                      "+password", "pass word", "+connect", "10.1.0.9:80"};
    // When {game} comes out empty, its word is dropped together with the "-game" just before it;
    // "-console", two words back, stays.
    QTest::newRow("no mod: -game goes with {game}")
        << both << ""
        << "secret"
        << QStringList{"run", "-console", "+password", "secret", "+connect", "10.1.0.9:80"};
    QTest::newRow("no password: +password goes with {password}")
        << both << "cstrike"
        << "" << QStringList{"run", "-console", "-game", "cstrike", "+connect", "10.1.0.9:80"};
    QTest::newRow("neither: each empty word takes only its own option")
        << both << ""
        << "" << QStringList{"run", "-console", "+connect", "10.1.0.9:80"};
    // The word before an empty placeholder is taken only when it starts with "-" or "+": "valve"
    // stays, while "--" goes with the empty {password}.
    QTest::newRow("a word that is no option stays")
        << QStringList{"run", "valve", "{game}", "--", "{password}"} << ""
        << "" << QStringList{"run", "valve"};
    // A preceding option that held a placeholder of its own is kept.
    QTest::newRow("an option with a placeholder of its own stays")
        << QStringList{"run", "--port={port}", "{game}"} << ""
        << "" << QStringList{"run", "--port=80"};
    // Only a word that is nothing but empty placeholders is dropped; "--mod=" and "+password "
    // still hold text, so they stay.
    QTest::newRow("a word left with other text stays")
        << QStringList{"run", "--mod={game}", "+password {password}"} << ""
        << "" << QStringList{"run", "--mod=", "+password "};
    // "{game}{password}" with both empty becomes one empty word. It is dropped, and "run" before
    // it stays because it starts with neither sign.
    QTest::newRow("both in one word") << QStringList{"run", "{game}{password}", "x"} << ""
                                      << "" << QStringList{"run", "x"};
    // The first word is the program; it is never dropped as an option, even when it starts with
    // "-".
    QTest::newRow("the program's word is never taken") << QStringList{"-run", "{game}", "x"} << ""
                                                       << "" << QStringList{"-run", "x"};
    QTest::newRow("the program's own word stays, empty") << QStringList{"{game}", "x"} << ""
                                                         << "" << QStringList{"", "x"};
    // Values are put in once: the game "{address}" and the password "{game}{port}" come through as
    // plain text.
    QTest::newRow("a password that reads like a placeholder is not replaced again")
        << QStringList{"run", "+password", "{password}", "{game}"} << "{address}"
        << "{game}{port}" << QStringList{"run", "+password", "{game}{port}", "{address}"};
}

void JoinPlanTest::placeholdersAreReplacedInsideWordsOnly() {
    QFETCH(QStringList, command);
    QFETCH(QString, game);
    QFETCH(QString, password);
    QFETCH(QStringList, expected);
    // The five values given are, in order, address, port, folder, game and password.
    QCOMPARE(JoinPlan::filledIn(command, {QStringLiteral("10.1.0.9"), QStringLiteral("80"),
                                          QStringLiteral("/games/Half Life"), game, password}),
             expected);
}

// The folder a server's reply names, the folders of the game folder, and
// what Join makes of it: `-game` with `joined` (the name on disk), or no
// -game at all.
void JoinPlanTest::theServersModFolder_data() {
    QTest::addColumn<QString>("serverFolder");
    QTest::addColumn<QStringList>("onDisk");
    QTest::addColumn<ModFolder::Verdict>("verdict");
    QTest::addColumn<QString>("joined");
    using V = ModFolder::Verdict;
    const QStringList mods = {"valve", "cstrike", "cstrk13", "tfc"};

    // valve, in any case, or no folder at all, is the game's own, and no -game is passed.
    QTest::newRow("valve") << "valve" << mods << V::GamesOwn << "";
    QTest::newRow("Valve, in capitals") << "VALVE" << mods << V::GamesOwn << "";
    QTest::newRow("no folder named") << "" << mods << V::GamesOwn << "";
    QTest::newRow("cstrike") << "cstrike" << mods << V::Installed << "cstrike";
    // Names are matched ignoring ASCII case, and -game takes the spelling found on disk, not the
    // one the server sent.
    QTest::newRow("CStrike, with cstrike on disk")
        << "CStrike" << mods << V::Installed << "cstrike";
    QTest::newRow("cstrike, with CStrike on disk")
        << "cstrike" << QStringList{"CStrike"} << V::Installed << "CStrike";
    QTest::newRow("a renamed release: cstrk13") << "cstrk13" << mods << V::Installed << "cstrk13";
    QTest::newRow("a folder that is missing") << "dmc" << mods << V::NotInstalled << "";
    // Only a folder counts; a file of the same name leaves the mod not installed.
    QTest::newRow("a file of that name is no folder") << "hl.exe" << mods << V::NotInstalled << "";
    // 64 characters is accepted; 65 in the hostile rows below is refused.
    QTest::newRow("64 characters")
        << QString(64, u'm') << QStringList{QString(64, u'm')} << V::Installed << QString(64, u'm');

    // Outside input that must never reach the game, whatever the disk holds.
    const auto hostile = [](const char *name, const QString &text, bool onDisk = true) {
        // With onDisk false the name is left off the disk. Otherwise a folder of that name is
        // made, so NotAName must come from the name itself and not from a missing folder.
        QTest::newRow(name) << text << (onDisk ? QStringList{text} : QStringList{})
                            << ModFolder::Verdict::NotAName << "";
    };
    hostile("up and out: ../x", "../x", false);
    hostile("up: ..", "..", false);
    hostile("the game folder itself: .", ".", false);
    hostile("a folder below: a/b", "a/b", false);
    hostile("a Windows folder below: a\\b", "a\\b", false);
    hostile("an option: -dev", "-dev");
    hostile("a command: +exec x", "+exec x");
    hostile("a second command: a;b", "a;b");
    hostile("a quote", "a\"b");
    hostile("a single quote", "a'b");
    hostile("65 characters", QString(65, u'm'));
    hostile("200 characters", QString(200, u'c'), false);
    hostile("a line break", "cstrike\nx", false);
    hostile("a tab", "cs\tstrike");
    hostile("a delete", QStringLiteral("cs\x7Fstrike"));
    hostile("not ASCII", QString::fromUtf8("cstr\xc3\xafke"));
    // A folder on disk that folds to the name only outside ASCII: the
    // Kelvin sign is a K to Unicode's case folding.
    QTest::newRow("a name on disk that matches only outside ASCII")
        << "kstrike" << QStringList{QString::fromUtf8("\xe2\x84\xaastrike")} << V::NotInstalled
        << "";
}

void JoinPlanTest::theServersModFolder() {
    QFETCH(QString, serverFolder);
    QFETCH(QStringList, onDisk);
    QFETCH(ModFolder::Verdict, verdict);
    QFETCH(QString, joined);
    Folders folders;
    const QString gameFolder = folders.game(QStringLiteral("Half-Life"));
    // Windows cannot hold some of the hostile names; the rule refuses them
    // before the disk is asked anyway.
    for (const QString &folder : onDisk)
        QDir(gameFolder).mkdir(folder);

    StatusReply reply;
    reply.kind = StatusReply::Kind::Info;
    reply.folder = serverFolder;
    const ModFolder mod = JoinReview::of(reply, gameFolder).mod;
    QCOMPARE(mod.verdict(), verdict);
    // In these rows gameArgument() is empty for every verdict but Installed.
    QCOMPARE(mod.gameArgument(), joined);

    // The request is for Windows with an empty environment, so the arguments are hl.exe's own and
    // no wine is needed.
    JoinRequest request = requestFor(gameFolder, server("10.1.2.3", 27015), QStringList{},
                                     JoinPlatform::Windows, QProcessEnvironment());
    request.mod = mod;
    const JoinPlan plan = JoinPlan::make(request);
    QCOMPARE(plan.problem(), JoinPlan::Problem::None);
    // -game and its name sit between -console and +connect.
    const QStringList expected =
        joined.isEmpty() ? QStringList{"-console", "+connect", "10.1.2.3:27015"}
                         : QStringList{"-console", "-game", joined, "+connect", "10.1.2.3:27015"};
    QCOMPARE(plan.start().arguments, expected);
}

// A password as the player types it: `+password` and the text as one
// argument, or why it is refused.
void JoinPlanTest::thePasswordOnTheCommandLine_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<std::optional<JoinPassword::Refusal>>("refusal");
    using R = JoinPassword::Refusal;
    const std::optional<R> none;
    QTest::newRow("plain") << "hunter2" << none;
    QTest::newRow("spaces stay one argument") << "open sesame" << none;
    QTest::newRow("a dash and a plus inside") << "a-b+c" << none;
    QTest::newRow("shell characters are only characters") << "$(x) `y` | & > 'z'" << none;
    QTest::newRow("not ASCII") << QString::fromUtf8("m\xc3\xb8t") << none;
    QTest::newRow("a placeholder's name") << "{address}" << none;
    QTest::newRow("empty") << "" << std::optional(R::Empty);
    // A ";" anywhere would let the game run a second console command, so it is refused wherever it
    // stands.
    QTest::newRow("a second command: ;") << "pw;quit" << std::optional(R::CommandSeparator);
    QTest::newRow("only ;") << ";" << std::optional(R::CommandSeparator);
    QTest::newRow("a quote") << "pw\"; quit" << std::optional(R::Quote);
    QTest::newRow("quoted") << "\"pw\"" << std::optional(R::Quote);
    QTest::newRow("a line break") << "pw\nquit" << std::optional(R::ControlCharacter);
    QTest::newRow("a tab") << "pw\tx" << std::optional(R::ControlCharacter);
    // A sign is refused only in first place; "a-b+c" above is accepted.
    QTest::newRow("a command first: +") << "+quit" << std::optional(R::LeadingSign);
    QTest::newRow("an option first: -") << "-dev" << std::optional(R::LeadingSign);
}

void JoinPlanTest::thePasswordOnTheCommandLine() {
    QFETCH(QString, typed);
    QFETCH(std::optional<JoinPassword::Refusal>, refusal);
    // As with addresses, why starts at a refusal other than the expected one, so only a reason
    // written by check can pass.
    JoinPassword::Refusal why = JoinPassword::Refusal::LeadingSign;
    if (refusal == JoinPassword::Refusal::LeadingSign)
        why = JoinPassword::Refusal::Empty;
    const std::optional<JoinPassword> password = JoinPassword::check(typed, &why);
    QCOMPARE(password.has_value(), !refusal.has_value());
    if (refusal) {
        QCOMPARE(why, *refusal);
        return;
    }
    QCOMPARE(password->text(), typed);

    Folders folders;
    const QString gameFolder = folders.game(QStringLiteral("Half-Life"));
    // cstrike is made so that find gives Installed and the plan adds -game.
    QDir(gameFolder).mkdir(QStringLiteral("cstrike"));
    JoinRequest request = requestFor(gameFolder, server("10.1.2.3", 27015), QStringList{},
                                     JoinPlatform::Windows, QProcessEnvironment());
    request.password = password;
    request.mod = ModFolder::find(gameFolder, QStringLiteral("cstrike"));
    const JoinPlan plan = JoinPlan::make(request);
    QCOMPARE(plan.problem(), JoinPlan::Problem::None);
    // The password goes after the mod and before +connect, as one argument even when it holds
    // spaces.
    QCOMPARE(plan.start().arguments, (QStringList{"-console", "-game", "cstrike", "+password",
                                                  typed, "+connect", "10.1.2.3:27015"}));
}

// The protocol and the password flag of a reply, as each era's servers
// send them, and what Join must ask about first.
void JoinPlanTest::whatTheReplyAsksOfAJoin_data() {
    QTest::addColumn<int>("protocol");
    QTest::addColumn<bool>("password");
    QTest::addColumn<bool>("steamOnly");
    // steamOnly is true for the rows with protocol 47 and 48, and false for 46 and for 0, where no
    // protocol is given.
    QTest::newRow("46: the game's first servers") << 46 << false << false;
    QTest::newRow("47: Steam") << 47 << false << true;
    QTest::newRow("48: Steam, later") << 48 << true << true;
    QTest::newRow("46 with a password") << 46 << true << false;
    QTest::newRow("none given") << 0 << false << false;
}

void JoinPlanTest::whatTheReplyAsksOfAJoin() {
    QFETCH(int, protocol);
    QFETCH(bool, password);
    QFETCH(bool, steamOnly);
    StatusReply reply;
    reply.kind = StatusReply::Kind::InfoString;
    reply.protocol = protocol;
    reply.password = password;
    reply.folder = QStringLiteral("valve");
    // An empty game folder is enough here, since valve is the game's own and needs no folder on
    // disk.
    const JoinReview review = JoinReview::of(reply, QString());
    QCOMPARE(review.steamOnly(), steamOnly);
    QCOMPARE(review.protocol, protocol);
    QCOMPARE(review.password, password);
    QCOMPARE(review.mod.verdict(), ModFolder::Verdict::GamesOwn);
}

// {game} and {password} in a join command, with the server's mod installed
// or not and a password or none.
void JoinPlanTest::modAndPasswordInAJoinCommand_data() {
    QTest::addColumn<QString>("serverFolder");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("expected");
    // The server sent CSTRK13; {game} becomes cstrk13, the name on disk.
    QTest::newRow("both") << "CSTRK13"
                          << "pw" << QStringList{"-game", "cstrk13",  "+password",
                                                 "pw",    "+connect", "10.1.2.3:27016"};
    QTest::newRow("mod only") << "cstrk13"
                              << ""
                              << QStringList{"-game", "cstrk13", "+connect", "10.1.2.3:27016"};
    QTest::newRow("password only")
        << "valve"
        << "pw" << QStringList{"+password", "pw", "+connect", "10.1.2.3:27016"};
    // A mod that is not installed leaves {game} empty, and "-game" goes with it.
    QTest::newRow("a mod that is not installed") << "dmc"
                                                 << "" << QStringList{"+connect", "10.1.2.3:27016"};
}

void JoinPlanTest::modAndPasswordInAJoinCommand() {
    QFETCH(QString, serverFolder);
    QFETCH(QString, password);
    QFETCH(QStringList, expected);
    Folders folders;
    JoinStandIn standIn;
    standIn.onPath(QStringLiteral("mygame"));
    const QString gameFolder = folders.game(QStringLiteral("Half-Life"));
    QDir(gameFolder).mkdir(QStringLiteral("cstrk13"));
    JoinRequest request = requestFor(gameFolder, server("10.1.2.3", 27016),
                                     QStringList{"mygame", "-game", "{game}", "+password",
                                                 "{password}", "+connect", "{address}:{port}"},
                                     JoinPlatform::Wine, standIn.environment());
    request.mod = ModFolder::find(gameFolder, serverFolder);
    // check refuses empty text, so a row without a password leaves the request's password unset
    // instead.
    if (!password.isEmpty())
        request.password = JoinPassword::check(password);
    const JoinPlan plan = JoinPlan::make(request);
    QCOMPARE(plan.problem(), JoinPlan::Problem::None);
    QCOMPARE(plan.start().arguments, expected);
}

void JoinPlanTest::aFolderNamedLikeAPlaceholderIsNotReplacedAgain() {
    Folders folders;
    JoinStandIn standIn;
    standIn.onPath(QStringLiteral("mygame"));
    // The folder's own name holds placeholders; {folder} is replaced once, and the result is not
    // searched again.
    const QString gameFolder = folders.game(QStringLiteral("odd {port} {address} {folder}"));
    const JoinPlan plan = JoinPlan::make(requestFor(gameFolder, server("10.0.0.1", 27015),
                                                    QStringList{"mygame", "{folder}"},
                                                    JoinPlatform::Wine, standIn.environment()));
    QCOMPARE(plan.problem(), JoinPlan::Problem::None);
    QCOMPARE(plan.start().arguments, QStringList{gameFolder});
}

// `command` is run with the server 10.1.2.3:27016 in a game folder inside a
// Wine prefix; "{folder}" in `expectedProgram` and `expectedArguments` is
// that folder, and "{bin}" the stand-in's folder on the PATH.
void JoinPlanTest::joinCommandReplacesTheWholeCommandLine_data() {
    QTest::addColumn<JoinPlatform>("platform");
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<JoinPlan::Problem>("problem");
    QTest::addColumn<QString>("expectedProgram");
    QTest::addColumn<QStringList>("expectedArguments");
    using P = JoinPlan::Problem;

    // {folder} stays in the expected arguments until the test puts in the real path.
    const QStringList command = {"mygame",           "-game", "valve",   "+connect",
                                 "{address}:{port}", "--in",  "{folder}"};
    const QStringList arguments = {"-game",          "valve", "+connect",
                                   "10.1.2.3:27016", "--in",  "{folder}"};
    QTest::newRow("Wine: a program on the PATH")
        << JoinPlatform::Wine << command << P::None << "{bin}/mygame" << arguments;
    // On Windows a join command runs directly, not through wine.
    QTest::newRow("Windows: a program on the PATH")
        << JoinPlatform::Windows << command << P::None << "{bin}/mygame" << arguments;
    QTest::newRow("a program in the game folder")
        << JoinPlatform::Wine << QStringList{"{folder}/run-hl.exe", "{address}"} << P::None
        << "{folder}/run-hl.exe" << QStringList{"10.1.2.3"};
    // A program named with "./" is looked up in the game folder.
    QTest::newRow("a program named from the game folder")
        << JoinPlatform::Wine << QStringList{"./run-hl.exe", "{port}"} << P::None
        << "{folder}/run-hl.exe" << QStringList{"27016"};
    QTest::newRow("one word alone") << JoinPlatform::Wine << QStringList{"mygame"} << P::None
                                    << "{bin}/mygame" << QStringList{};
    // missing() is the command's first word as the user wrote it.
    QTest::newRow("a program that is nowhere")
        << JoinPlatform::Wine << QStringList{"no-such-game", "{address}"} << P::NoCommandProgram
        << "" << QStringList{};
    QTest::newRow("a path that is nowhere")
        << JoinPlatform::Windows << QStringList{"./no-such-game"} << P::NoCommandProgram << ""
        << QStringList{};
    // An empty first word gives EmptyCommand, and no program is looked for.
    QTest::newRow("no program word") << JoinPlatform::Wine << QStringList{"", "{address}"}
                                     << P::EmptyCommand << "" << QStringList{};
}

void JoinPlanTest::joinCommandReplacesTheWholeCommandLine() {
    QFETCH(JoinPlatform, platform);
    QFETCH(QStringList, command);
    QFETCH(JoinPlan::Problem, problem);
    QFETCH(QString, expectedProgram);
    QFETCH(QStringList, expectedArguments);
    Folders folders;
    JoinStandIn standIn;
    standIn.onPath(QStringLiteral("mygame"));
    standIn.onPath(QStringLiteral("wine"));
    folders.make(QStringLiteral("prefix/drive_c"));
    const QString gameFolder = folders.game(QStringLiteral("prefix/drive_c/Half-Life"));
    // Named with .exe, so that the name is the same on every system.
    standIn.copyAs(gameFolder, QStringLiteral("run-hl.exe"));
    QProcessEnvironment environment = standIn.environment();
    // Removed so that a prefix in the result can only come from the plan.
    environment.remove(kWinePrefix);

    const JoinPlan plan = JoinPlan::make(
        requestFor(gameFolder, server("10.1.2.3", 27016), command, platform, environment));
    QCOMPARE(plan.problem(), problem);
    // usesJoinCommand holds for every row here, including those whose plan has a problem.
    QVERIFY(plan.usesJoinCommand());
    if (problem != JoinPlan::Problem::None) {
        if (problem == JoinPlan::Problem::NoCommandProgram)
            QCOMPARE(plan.missing(), command.constFirst());
        return;
    }
    const auto filled = [&](QString text) {
        text.replace(QLatin1String("{folder}"), gameFolder);
        text.replace(QLatin1String("{bin}"), standIn.binFolder());
        return text;
    };
    // The stand-in's copies carry .exe on Windows.
    const QString program = filled(expectedProgram);
    // sameFolder compares the two paths, and the program may be the name with or without .exe.
    QVERIFY2(JoinStandIn::sameFolder(plan.start().program, program) ||
                 JoinStandIn::sameFolder(plan.start().program, program + QStringLiteral(".exe")),
             qPrintable(plan.start().program));
    QStringList arguments;
    for (const QString &argument : expectedArguments)
        arguments.append(filled(argument));
    QCOMPARE(plan.start().arguments, arguments);
    QCOMPARE(plan.start().workingFolder, gameFolder);
    // A command of one's own that goes through Wine runs in the game's prefix.
    QCOMPARE(plan.start().environment.contains(kWinePrefix), platform == JoinPlatform::Wine);
    if (platform == JoinPlatform::Wine)
        QCOMPARE(plan.start().environment.value(kWinePrefix), folders.path("prefix"));
}

// The settings file as a user writes it by hand, and the words it gives.
void JoinPlanTest::joinCommandAsAUserWritesIt_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("words after commas")
        << QByteArray("JoinCommand=wine, {folder}/hl.exe, -console, +connect, {address}:{port}")
        << QStringList{"wine", "{folder}/hl.exe", "-console", "+connect", "{address}:{port}"};
    QTest::newRow("spaces inside a word")
        << QByteArray("JoinCommand=/home/me/My Games/run hl.sh, +connect {address}:{port}")
        << QStringList{"/home/me/My Games/run hl.sh", "+connect {address}:{port}"};
    // Quotes keep a comma inside one word.
    QTest::newRow("a comma inside quotes") << QByteArray("JoinCommand=mygame, \"a, b\", {port}")
                                           << QStringList{"mygame", "a, b", "{port}"};
    QTest::newRow("a single word") << QByteArray("JoinCommand=mygame") << QStringList{"mygame"};
    // An empty value and a missing key both read as no words.
    QTest::newRow("empty") << QByteArray("JoinCommand=") << QStringList{};
    QTest::newRow("absent") << QByteArray("HLPath=/games") << QStringList{};
}

void JoinPlanTest::joinCommandAsAUserWritesIt() {
#ifdef Q_OS_WIN
    QSKIP("On Windows the store is the registry; see joinCommandKeepsEveryWordThroughTheStore");
#else
    QFETCH(QByteArray, line);
    QFETCH(QStringList, words);
    TestSettingsStore store;
    // The file is written straight to the backend's own path, so what is read back is the user's
    // text, not text that the store wrote.
    const QString fileName = SettingsStore::openBackend()->fileName();
    QDir().mkpath(QFileInfo(fileName).path());
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Config]\nFirstRun=0\n" + line + "\n");
    file.close();
    QCOMPARE(SettingsStore().readList(QString::fromLatin1(SettingKeys::JoinCommand)), words);
#endif
}

void JoinPlanTest::joinCommandKeepsEveryWordThroughTheStore() {
    TestSettingsStore store;
    const QString key = QString::fromLatin1(SettingKeys::JoinCommand);
    // Each word holds something that an INI list could alter: backslashes, spaces at the ends, a
    // comma, quotes, a leading @, "=" or ";".
    const QStringList words = {"C:\\Games\\Half-Life\\hl.exe",
                               " spaced ",
                               "a, b",
                               "\"quoted\"",
                               "{address}:{port}",
                               "@at",
                               "=",
                               ";"};
    writeSettingList(key, words);
    QCOMPARE(SettingsStore().readList(key), words);
    // A shorter list written over a longer one must leave none of the old words.
    writeSettingList(key, {QStringLiteral("one")});
    QCOMPARE(SettingsStore().readList(key), QStringList{"one"});
}

// The plan started for real: the stand-in takes the place of wine, of
// hl.exe or of the join command's program, and records what it was given.
void JoinPlanTest::startRunsExactlyThePlan_data() {
    QTest::addColumn<JoinPlatform>("platform");
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QStringList>("expectedArguments");
    // {game} stands for the hl.exe path, which wine gets first.
    QTest::newRow("Wine") << JoinPlatform::Wine << QStringList{}
                          << QStringList{"{game}", "-console", "+connect", "127.0.0.1:27015"};
    QTest::newRow("hl.exe itself") << JoinPlatform::Windows << QStringList{}
                                   << QStringList{"-console", "+connect", "127.0.0.1:27015"};
    QTest::newRow("a join command")
        << JoinPlatform::Wine
        << QStringList{"mygame", "+connect {address}:{port}", "; rm -rf ~ $(x) `y`", "{folder}"}
        << QStringList{"+connect 127.0.0.1:27015", "; rm -rf ~ $(x) `y`", "{folder}"};
}

void JoinPlanTest::startRunsExactlyThePlan() {
    QFETCH(JoinPlatform, platform);
    QFETCH(QStringList, command);
    QFETCH(QStringList, expectedArguments);
#ifdef Q_OS_WIN
    if (platform == JoinPlatform::Wine && command.isEmpty())
        QSKIP("Windows runs hl.exe itself");
#endif
    Folders folders;
    JoinStandIn standIn;
    standIn.onPath(QStringLiteral("wine"));
    standIn.onPath(QStringLiteral("mygame"));
    folders.make(QStringLiteral("prefix/drive_c"));
    // A space, ";" and "$(x)" in the folder name must reach the game as plain text, both as its
    // working folder and in its arguments.
    const QString gameFolder = folders.game(QStringLiteral("prefix/drive_c/Half Life; $(x)"));
    const QString game = inGame(gameFolder, "hl.exe");
    if (platform == JoinPlatform::Windows)
        standIn.copyAs(gameFolder, QStringLiteral("hl.exe"));
    QProcessEnvironment environment = standIn.environment();
    environment.remove(kWinePrefix);

    const JoinPlan plan = JoinPlan::make(
        requestFor(gameFolder, server("127.0.0.1", 27015), command, platform, environment));
    QCOMPARE(plan.problem(), JoinPlan::Problem::None);
    QString why;
    // startDetached returns false and writes the reason into why when the start fails.
    QVERIFY2(plan.start().startDetached(&why), qPrintable(why));
    const std::optional<JoinStandIn::Run> run = standIn.firstRun();
    QVERIFY(run);
    QVERIFY2(JoinStandIn::sameFolder(run->program, plan.start().program), qPrintable(run->program));
    QStringList arguments;
    for (QString argument : expectedArguments)
        arguments.append(argument.replace(QLatin1String("{game}"), game)
                             .replace(QLatin1String("{folder}"), gameFolder));
    QCOMPARE(run->arguments, arguments);
    QVERIFY2(JoinStandIn::sameFolder(run->folder, gameFolder), qPrintable(run->folder));
    QCOMPARE(run->has(kWinePrefix), platform == JoinPlatform::Wine);
    if (platform == JoinPlatform::Wine)
        QCOMPARE(run->value(kWinePrefix), folders.path("prefix"));
    // Exactly one run: nothing else was started.
    QCOMPARE(standIn.runs().size(), 1);
}

void JoinPlanTest::aFailedStartSaysWhy() {
    Folders folders;
    const QString folder = folders.make(QStringLiteral("Half-Life"));
    GameStart start;
    start.program = folders.path(QStringLiteral("Half-Life/no-such-program"));
    start.arguments = {QStringLiteral("-console")};
    start.workingFolder = folder;
    start.environment = QProcessEnvironment::systemEnvironment();
    QString why;
    // A program that does not exist fails, and a reason is given.
    QVERIFY(!start.startDetached(&why));
    QVERIFY(!why.isEmpty());

#ifndef Q_OS_WIN
    // A file that is no program: the system's refusal is passed on.
    QFile notAProgram(folders.path(QStringLiteral("Half-Life/hl.exe")));
    QVERIFY(notAProgram.open(QIODevice::WriteOnly));
    notAProgram.close();
    // The file has no execute permission, so the system refuses to run it.
    QFile::setPermissions(notAProgram.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    start.program = notAProgram.fileName();
    why.clear();
    QVERIFY(!start.startDetached(&why));
    QVERIFY(!why.isEmpty());
#endif
}

// A game still being played is running, and stops running when it ends; a
// game that was never started, or whose start gave no process, is not.
void JoinPlanTest::aStartedGameIsFollowedUntilItEnds() {
    Folders folders;
    JoinStandIn standIn;
    GameStart start;
    start.program = standIn.copyAs(folders.make(QStringLiteral("bin")), QStringLiteral("game"));
    start.workingFolder = folders.make(QStringLiteral("Half-Life"));
    start.environment = standIn.environment();
    start.environment.insert(QStringLiteral("TALLOWMERE_STANDIN_HOLD"), standIn.holdPath());

    RunningGame game;
    QVERIFY(!game.isRunning());
    // A process id of 0 is no game to follow.
    game.follow(0);
    QVERIFY(!game.isRunning());

    qint64 pid = 0;
    QString why;
    QVERIFY2(start.startDetached(&why, &pid), qPrintable(why));
    QVERIFY(pid > 0);
    game.follow(pid);
    QVERIFY(standIn.firstRun());
    QVERIFY(game.isRunning());
    // Asked twice, the answer is the same; asking does not stop the following.
    QVERIFY(game.isRunning());

    standIn.release();
    QVERIFY(QTest::qWaitFor([&game] { return !game.isRunning(); }, 60000));
    // Let go once it has ended.
    QVERIFY(!game.isRunning());
    game.forget();
    QVERIFY(!game.isRunning());
}

QTEST_GUILESS_MAIN(JoinPlanTest)
#include "tst_joinplan.moc"
