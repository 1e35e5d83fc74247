// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// What one datagram from a server says of it, as StatusPackets::parseReply
// reads it. Only the fields of the kind read are filled; a rejected packet
// leaves everything at its default. No text holds a control character: the
// reader turns each into a space, so a text can go into a table cell, a
// copied row or a saved name as it is.
struct StatusReply {
    enum class Kind {
        Rejected,
        // FF FF FF FF 41: ask again with `challenge` appended.
        Challenge,
        // FF FF FF FF 49 ('I'), what current servers send.
        Info,
        // FF FF FF FF 6D ('m'), what older GoldSrc servers send, to A2S_INFO
        // and to "details".
        OldInfo,
        // FF FF FF FF "infostringresponse" 00, the answer of the game's
        // first servers (network protocol 46) to "infostring".
        InfoString,
    };
    // Why a packet was rejected, so that a test can tell a cut-short reply
    // from one that was never a reply.
    enum class Fault {
        None,
        // Not FF FF FF FF and a type byte.
        NoHeader,
        // FE FF FF FF: one part of a reply split over several datagrams.
        SplitPacket,
        // A single packet of a type that does not answer A2S_INFO.
        UnknownType,
        // The type is known but a field runs past the end of the packet.
        CutShort,
        // An info string with more keys than any server sends.
        TooManyKeys,
    };

    Kind kind = Kind::Rejected;
    Fault fault = Fault::None;

    // The four bytes of a challenge as they came, read little-endian.
    quint32 challenge = 0;

    QString name;
    QString map;
    // The game's folder ("cstrike", "valve").
    QString folder;
    // The game's own description ("Counter-Strike").
    QString game;
    // 'I' only: the game's version text.
    QString version;
    // 'm' and info string: the address the server believes it has.
    QString reportedAddress;

    int players = 0;
    int maxPlayers = 0;
    int bots = 0;
    // The network protocol: 46 for the game's first servers, 47 and 48 for
    // later ones. 0 when an info string gives none that is a number; no
    // server of any era uses 0.
    int protocol = 0;
    // 'I' only.
    int appId = 0;
    // As sent: 'd', 'l', 'p' in 'I' replies, 'D', 'L', 'P' in 'm' replies
    // (dedicated, listen, proxy); the environment 'l', 'w', 'm' or 'o' (and
    // capitals from older servers) for Linux, Windows and macOS.
    char serverType = 0;
    char environment = 0;
    bool password = false;
    // Unknown when an 'm' reply ends after the mod fields, as servers of the
    // first years send it, or an info string has no "secure" key.
    std::optional<bool> vac;

    // 'm' only, when the mod flag is 1: the mod's web site, its download
    // address, version and size in bytes.
    bool isMod = false;
    QString modLink;
    QString modDownload;
    qint32 modVersion = 0;
    qint32 modSize = 0;
    bool modServerOnly = false;
    bool modOwnDll = false;

    // 'I' only: what the extra-data flag announced and the packet held.
    std::optional<int> gamePort;
    std::optional<quint64> steamId;
    std::optional<int> sourceTvPort;
    QString sourceTvName;
    QString keywords;
    std::optional<quint64> gameId;
};
