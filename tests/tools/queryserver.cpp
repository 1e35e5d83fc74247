// SPDX-License-Identifier: GPL-3.0-or-later
// A status query server on 127.0.0.1 for end-to-end tests and for the QStat
// check: answers A2S_INFO requests, or the old "details" and "infostring",
// and the players and rules requests of either era, as the command line
// says, prints "port N" once it listens, and runs until it is ended.
//
//   queryserver --behaviour info --name "My server" --map crossfire --players 3
//   queryserver --behaviour old-infostring --protocol 46 --name "First days"
//   queryserver --player 12,754.5,Gordon --player-hex 3,61,416c7978 --rule mp_timelimit=30

#include "teststatusserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <optional>

namespace {

// An option not given leaves `value` at its default and succeeds; a given one must be a whole
// number from 0 to 255, so "--players 300" or "--bots -1" fails.
bool readCount(QCommandLineParser &parser, const QString &option, int &value) {
    if (!parser.isSet(option))
        return true;
    bool ok = false;
    const int number = parser.value(option).toInt(&ok);
    if (!ok || number < 0 || number > 255)
        return false;
    value = number;
    return true;
}

// The hexadecimal form wins when both are given; "--name-hex c3a9" gives the two bytes 0xC3 0xA9
// as they stand, with no UTF-8 check.
QByteArray textOption(QCommandLineParser &parser, const QString &option,
                      const QByteArray &fallback) {
    if (parser.isSet(option + QStringLiteral("-hex")))
        return QByteArray::fromHex(parser.value(option + QStringLiteral("-hex")).toLatin1());
    if (parser.isSet(option))
        return parser.value(option).toUtf8();
    return fallback;
}

// score,seconds,name; the name may hold commas.
std::optional<TestStatusServer::Player> readPlayer(const QString &value, bool hex) {
    // Only the first two commas separate fields: "5,1.5,a,b" gives score 5, seconds 1.5 and name
    // "a,b".
    const QStringList fields = value.split(u',');
    if (fields.size() < 3)
        return std::nullopt;
    bool scoreOk = false;
    bool secondsOk = false;
    TestStatusServer::Player player;
    player.score = fields[0].toInt(&scoreOk);
    player.seconds = fields[1].toFloat(&secondsOk);
    const QString name = fields.mid(2).join(u',');
    // With `hex`, the rejoined name is read as hexadecimal pairs, so commas in a hex name are not
    // expected.
    player.name = hex ? QByteArray::fromHex(name.toLatin1()) : name.toUtf8();
    // The name is built first but thrown away when either number fails to parse.
    if (!scoreOk || !secondsOk)
        return std::nullopt;
    return player;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Answers status queries on 127.0.0.1 as told; prints its port."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("behaviour"),
                      QStringLiteral("One of: %1.")
                          .arg(TestStatusServer::behaviourNames().join(QStringLiteral(", "))),
                      QStringLiteral("name"), QStringLiteral("info")});
    // Each text field gets two options, a plain one and a "-hex" one, which textOption reads in
    // that order of preference.
    for (const char *text : {"name", "map", "folder", "game", "version"}) {
        const QString option = QString::fromLatin1(text);
        parser.addOption({option, QStringLiteral("The server's %1 (UTF-8).").arg(option),
                          QStringLiteral("text")});
        parser.addOption({option + QStringLiteral("-hex"),
                          QStringLiteral("The server's %1 as hexadecimal bytes.").arg(option),
                          QStringLiteral("hex")});
    }
    // All three counts go through readCount and share its 0 to 255 range.
    for (const char *count : {"players", "max-players", "bots"})
        parser.addOption({QString::fromLatin1(count),
                          QStringLiteral("Number of %1 (0 to 255).").arg(QLatin1String(count)),
                          QStringLiteral("n")});
    parser.addOption({QStringLiteral("protocol"),
                      QStringLiteral("The network protocol (0 to 255; 46 for the game's first "
                                     "servers, 48 by default)."),
                      QStringLiteral("n")});
    parser.addOption({QStringLiteral("port"),
                      QStringLiteral("The port on 127.0.0.1 (default: one the system chooses)."),
                      QStringLiteral("n"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("player"),
                      QStringLiteral("A player, as score,seconds,name (UTF-8); may be given "
                                     "again. Replaces the server's own players."),
                      QStringLiteral("player")});
    parser.addOption({QStringLiteral("player-hex"),
                      QStringLiteral("A player, as score,seconds,name in hexadecimal bytes."),
                      QStringLiteral("player")});
    parser.addOption({QStringLiteral("rule"),
                      QStringLiteral("A rule, as name=value (UTF-8); may be given again. "
                                     "Replaces the server's own rules."),
                      QStringLiteral("rule")});
    parser.addOption({QStringLiteral("no-players"), QStringLiteral("List nobody.")});
    parser.addOption({QStringLiteral("password"), QStringLiteral("Say a password is needed.")});
    parser.addOption({QStringLiteral("no-vac"), QStringLiteral("Say VAC is off.")});
    // Ends the program on --help or an unknown option.
    parser.process(app);

    // nullopt for any name behaviourNames does not list.
    const auto behaviour =
        TestStatusServer::behaviourFromName(parser.value(QStringLiteral("behaviour")));
    if (!behaviour) {
        std::fprintf(stderr, "unknown behaviour: %s\n",
                     qPrintable(parser.value(QStringLiteral("behaviour"))));
        return 2;
    }
    // Starts from the defaults of Details, so only the options given change anything.
    TestStatusServer::Details details;
    details.name = textOption(parser, QStringLiteral("name"), details.name);
    details.map = textOption(parser, QStringLiteral("map"), details.map);
    details.folder = textOption(parser, QStringLiteral("folder"), details.folder);
    details.game = textOption(parser, QStringLiteral("game"), details.game);
    details.version = textOption(parser, QStringLiteral("version"), details.version);
    // Stops at the first bad count; the protocol shares the same 0 to 255 check.
    if (!readCount(parser, QStringLiteral("players"), details.players) ||
        !readCount(parser, QStringLiteral("max-players"), details.maxPlayers) ||
        !readCount(parser, QStringLiteral("bots"), details.bots) ||
        !readCount(parser, QStringLiteral("protocol"), details.protocol)) {
        std::fprintf(stderr, "counts and the protocol are numbers from 0 to 255\n");
        return 2;
    }
    // Any player option, or --no-players, empties the default list first; "--no-players --player
    // 1,2,x" still lists that one player.
    if (parser.isSet(QStringLiteral("player")) || parser.isSet(QStringLiteral("player-hex")) ||
        parser.isSet(QStringLiteral("no-players")))
        details.playerList.clear();
    // All --player values come before all --player-hex values, whatever their order on the command
    // line.
    for (const QString &option : {QStringLiteral("player"), QStringLiteral("player-hex")}) {
        for (const QString &value : parser.values(option)) {
            const std::optional<TestStatusServer::Player> player =
                readPlayer(value, option.endsWith(QLatin1String("-hex")));
            if (!player) {
                std::fprintf(stderr, "a player is score,seconds,name: %s\n", qPrintable(value));
                return 2;
            }
            details.playerList.append(*player);
        }
    }
    // The default rules stay unless at least one --rule is given.
    if (parser.isSet(QStringLiteral("rule")))
        details.ruleList.clear();
    for (const QString &value : parser.values(QStringLiteral("rule"))) {
        const qsizetype equals = value.indexOf(u'=');
        // Refuses a value with no '=' (index -1) or with an empty name (index 0); only the first
        // '=' splits, so "a=b=c" gives name "a" and value "b=c".
        if (equals < 1) {
            std::fprintf(stderr, "a rule is name=value: %s\n", qPrintable(value));
            return 2;
        }
        details.ruleList.append({value.left(equals).toUtf8(), value.mid(equals + 1).toUtf8()});
    }
    // Both flags always overwrite: the password is off and VAC on unless their options are given.
    details.password = parser.isSet(QStringLiteral("password"));
    details.vac = !parser.isSet(QStringLiteral("no-vac"));

    // Read last so that every other argument error is reported without a port being needed.
    bool portOk = false;
    const uint port = parser.value(QStringLiteral("port")).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "a port is a number from 0 to 65535\n");
        return 2;
    }

    // Built only once every option has passed its checks.
    TestStatusServer server(*behaviour, details);
    if (!server.listen(quint16(port))) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
        return 1;
    }
    // The tests learn the port from this line, which matters when the system chose it.
    std::printf("port %u\n", unsigned(server.port()));
    std::fflush(stdout);
    return app.exec();
}
