// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A game server as far as the status query sees it, on 127.0.0.1 and a port
// of the system's choosing, answering A2S_INFO requests, or the "details"
// and "infostring" requests of the game's first servers, the way it is
// told; and its players and rules, to A2S_PLAYER and A2S_RULES behind a
// challenge, or to the first servers' "players" and "rules".
// Its replies are written here byte by byte from the protocol's public
// description and never with the program's own packet code, so that a
// reading shared by the reader and this server cannot pass unseen; QStat, a
// client nobody here wrote, checks this server in tst_statusqstat.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QUdpSocket;

class TestStatusServer : public QObject {
    Q_OBJECT
public:
    enum class Behaviour {
        // An 'I' reply.
        Info,
        // An 'm' reply without and with the mod block.
        OldInfo,
        OldInfoWithMod,
        // An 'm' reply, then an 'I' reply, for each request.
        Both,
        // A challenge to a request without the right one, then an 'I' reply.
        Challenge,
        // A new challenge to every request.
        EndlessChallenges,
        Silent,
        // Nothing to the first request; an 'I' reply to the later ones.
        SecondTry,
        // The first half of an 'I' reply.
        Truncated,
        // A packet that is no reply.
        Garbage,
        // An 'I' reply behind a split-packet header.
        SplitPacket,
        // An 'I' reply, sent from another port than the one asked.
        OtherPort,
        // Servers of the game's first years, which do not know A2S_INFO:
        // an 'm' reply to "details" only;
        OldDetails,
        // an info string to "infostring" only;
        OldInfoString,
        // both, each to its own request;
        OldBoth,
        // an 'm' reply to "details" that ends after the mod fields, without
        // VAC and bots, as the first servers sent it.
        OldShort,
        // An 'I' reply, and nothing to the players and rules requests, as a
        // server that keeps them to itself.
        InfoOnly,
        // An 'I' reply, and the rules reply split over several datagrams,
        // as a GoldSrc server with many settings sends it:
        // in order;
        SplitRules,
        // last part first;
        SplitRulesReversed,
        // without its second part;
        SplitRulesMissingPart,
        // with its last part under another reply's id;
        SplitRulesWrongId,
        // with the id's compression bit set.
        SplitRulesCompressed,
    };

    // Which requests each kind of server answers for players and rules:
    // current ones A2S_PLAYER and A2S_RULES, always behind a challenge; the
    // game's first ones (OldDetails, OldInfoString, OldBoth, OldShort) the
    // words "players" and "rules"; those of the years between (OldInfo,
    // OldInfoWithMod, Both) either. Silent and InfoOnly answer neither;
    // Garbage answers with garbage, Truncated with the first half of the
    // reply, EndlessChallenges with a new challenge each time, SecondTry
    // nothing to the first request of each kind.
    struct Player {
        QByteArray name;
        qint32 score = 0;
        float seconds = 0;
    };
    struct Rule {
        QByteArray name;
        QByteArray value;
    };

    // What the server says of itself. Texts are bytes, as a server sends
    // them, so a test can give bytes that are not UTF-8.
    struct Details {
        QByteArray name = "Tallowmere test server";
        QByteArray map = "crossfire";
        QByteArray folder = "valve";
        QByteArray game = "Half-Life";
        QByteArray version = "1.1.2.7/Stdio";
        int protocol = 48;
        int appId = 70;
        int players = 3;
        int maxPlayers = 16;
        int bots = 1;
        // Lower case as in 'I' replies; 'm' replies send them in capitals.
        char serverType = 'd';
        char environment = 'l';
        bool password = false;
        bool vac = true;
        // Who is playing; `players` above is only the count the status
        // reply gives, and need not match, as on a real server.
        QList<Player> playerList{{"Gordon", 12, 754.5f},
                                 {"Alyx \xe2\x98\x85", 30, 3725.25f},
                                 {"[BOT] Barney", -2, 61.0f}};
        QList<Rule> ruleList{{"mp_timelimit", "30"},
                             {"mp_friendlyfire", "0"},
                             {"sv_gravity", "800"},
                             {"coop", "0"},
                             {"mp_footsteps", "1"}};
    };

    explicit TestStatusServer(Behaviour behaviour, QObject *parent = nullptr);
    TestStatusServer(Behaviour behaviour, const Details &details, QObject *parent = nullptr);
    ~TestStatusServer() override;

    // Binds 127.0.0.1 on `port`, or on a free port when it is 0.
    bool listen(quint16 port = 0);
    quint16 port() const;

    // Every datagram received, in order, requests or not.
    const QList<QByteArray> &received() const { return m_received; }
    // The A2S_INFO requests received, challenged or not: one a try.
    int requests() const { return m_infoRequests; }
    // The challenges sent so far, little-endian as on the wire.
    const QList<quint32> &challengesSent() const { return m_challenges; }

    // Names for the command line: "info", "old", "old-mod", "both",
    // "challenge", "endless-challenges", "silent", "second-try",
    // "truncated", "garbage", "split", "other-port", "old-details",
    // "old-infostring", "old-both", "old-short", "info-only",
    // "split-rules", "split-rules-reversed", "split-rules-missing",
    // "split-rules-wrong-id", "split-rules-compressed".
    static QStringList behaviourNames();
    static std::optional<Behaviour> behaviourFromName(const QString &name);
    static QString behaviourName(Behaviour behaviour);

    // The replies themselves, for tests that want the bytes.
    QByteArray infoReply() const;
    // With the mod block or not; `short` ends it after the mod fields.
    QByteArray oldInfoReply(bool withMod, bool endsAfterMod = false) const;
    QByteArray infoStringReply() const;
    QByteArray playersReply() const;
    // With the filler rules that the split behaviours add, so that the
    // reply needs three parts or more.
    QByteArray rulesReply() const;
    // The rules reply in parts of at most 1,400 bytes, headed as a GoldSrc
    // server heads them, in order and whole; the behaviours then reorder,
    // drop or change them.
    QList<QByteArray> splitRulesReply(quint32 id) const;

    // The challenge the server wants in players and rules requests, as it
    // hands it out.
    static constexpr quint32 kDetailsChallenge = 0x0DE7A115u;
    // Players and rules requests received, of either form.
    int detailsRequests() const { return m_detailsRequests; }

signals:
    // Before any answer to the request goes out.
    void requestReceived(const QByteArray &packet);

private:
    void readRequests();
    QList<QByteArray> repliesTo(const QByteArray &request);
    // The answers to a players or rules request; none when `request` is
    // neither.
    std::optional<QList<QByteArray>> detailsRepliesTo(const QByteArray &request);
    QByteArray challengeReply();

    Behaviour m_behaviour;
    Details m_details;
    QUdpSocket *m_socket;
    QUdpSocket *m_otherSocket = nullptr;
    QList<QByteArray> m_received;
    int m_infoRequests = 0;
    QList<quint32> m_challenges;
    int m_detailsRequests = 0;
    quint32 m_nextSplitId = 0x00C0FFEEu;
};
