// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

// One player as a 'D' reply lists it. The reply says nothing of bots: a
// bot is listed like anyone else, under the name the server gives it.
struct PlayerEntry {
    // The entry's number as the server gives it: counted from 1 by the
    // game's servers, 0 for everyone by later engines. Not shown.
    int index = 0;
    // As every text of a reply: decoded, capped, no control character.
    // Empty for a player still connecting.
    QString name;
    qint32 score = 0;
    // Whole seconds on the server. Unknown when the four bytes are no
    // number of seconds at all: not a number, infinite, negative, or more
    // than the hours column can show (see DetailsPackets::kMaxSecondsPlayed).
    std::optional<qint64> secondsPlayed;

    friend bool operator==(const PlayerEntry &, const PlayerEntry &) = default;
};

// One of a server's settings ("mp_timelimit" = "30"), as an 'E' reply
// lists it.
struct RuleEntry {
    QString name;
    QString value;

    friend bool operator==(const RuleEntry &, const RuleEntry &) = default;
};

// What one whole reply to a players or rules request says, as
// DetailsPackets::parseReply reads it. A rejected reply leaves everything
// at its default.
struct DetailsReply {
    enum class Kind {
        Rejected,
        // FF FF FF FF 41: ask again with `challenge`.
        Challenge,
        // FF FF FF FF 44 ('D').
        Players,
        // FF FF FF FF 45 ('E').
        Rules,
    };
    enum class Fault {
        None,
        // Not FF FF FF FF and a type byte.
        NoHeader,
        // FE FF FF FF: a part of a split reply, which SplitReply puts
        // together first.
        SplitPacket,
        // A type that answers neither request.
        UnknownType,
        // A field, or one of the entries the count announced, runs past the
        // end.
        CutShort,
        // More rules announced than any server has (kMaxRules).
        TooManyRules,
    };

    Kind kind = Kind::Rejected;
    Fault fault = Fault::None;
    quint32 challenge = 0;
    QList<PlayerEntry> players;
    QList<RuleEntry> rules;
};
