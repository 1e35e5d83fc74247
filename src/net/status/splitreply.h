// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QtGlobal>

#include <array>
#include <optional>
#include <vector>

// Puts a reply back together that a GoldSrc server split over several
// datagrams, as it does with the rules of a server with many settings.
// Each part is headed FE FF FF FF, then the reply's id (four bytes), then
// one byte: its number in the high four bits, the count of parts in the low
// four. The reply is the parts' contents in number order, whatever order
// they came in.
//
// Parts come from the network like any datagram, so everything is bounded:
// at most kMaxParts parts of at most kMaxPacketSize bytes, parts are put
// together only with parts of the same id and count, a part that came
// before is ignored, and at most kMaxSets replies are gathered at once (a
// part of a further reply pushes out the oldest unfinished one). A reply
// whose id claims compression (its top bit, as the engines mark a
// bzip2-packed reply) is refused: no GoldSrc server sends one, and the
// program unpacks nothing that a stranger hands it.
class SplitReply {
public:
    static constexpr int kMaxParts = 15;
    static constexpr qsizetype kMaxPacketSize = 1400;
    static constexpr qsizetype kHeaderSize = 9;
    static constexpr int kMaxSets = 4;
    static constexpr quint32 kCompressedFlag = 0x80000000u;

    enum class Outcome {
        // Kept; the reply still misses parts.
        Kept,
        // A part already held, or one of a reply already put together.
        Ignored,
        // The last part came: `whole` holds the reply.
        Whole,
        // The part breaks a rule: `fault` says which.
        Refused,
    };
    enum class Fault {
        None,
        // Not headed FE FF FF FF, or too short for the header.
        NotAPart,
        // Longer than kMaxPacketSize.
        TooLarge,
        Compressed,
        // A count of 0, or a number not below the count.
        BadNumber,
        // Another count than the parts of the same id came with.
        CountDiffers,
    };
    struct Added {
        Outcome outcome = Outcome::Refused;
        Fault fault = Fault::None;
        QByteArray whole;
    };

    static bool isPart(QByteArrayView packet);

    Added add(QByteArrayView packet);
    // Some reply has parts but not all of them.
    bool hasUnfinished() const { return !m_sets.empty(); }
    void clear();

private:
    struct Set {
        quint32 id = 0;
        int count = 0;
        int held = 0;
        std::array<std::optional<QByteArray>, kMaxParts> parts;
    };

    // Oldest first.
    std::vector<Set> m_sets;
    // The ids of the replies put together lately, whose late or repeated
    // parts are ignored.
    QList<quint32> m_finished;
};
