// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes are a run of datagrams that came back to a details fetch, each
// one a two-byte length (little-endian) and that many bytes: parts of split
// replies, whole or damaged, from a server or from anyone who knows the
// port. What the user relies on: the reassembly never reads outside a
// datagram, refuses exactly the parts that break the header's rules, and
// puts together only what was sent, in number order, each number once,
// under one id and count. The harness keeps its own record of the parts it
// handed in and checks every reply against it; each reply put together is
// then read as a players or rules reply, as the fetch reads it.

#include "fuzzsupport.h"
#include "net/status/detailspackets.h"
#include "net/status/splitreply.h"

#include <QHash>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

using Fuzz::require;

namespace {

struct Header {
    bool part = false;
    quint32 id = 0;
    int number = 0;
    int count = 0;
};

Header readHeader(QByteArrayView packet) {
    Header header;
    header.part = packet.size() >= SplitReply::kHeaderSize &&
                  std::memcmp(packet.data(), "\xFE\xFF\xFF\xFF", 4) == 0;
    if (!header.part)
        return header;
    for (int i = 0; i < 4; ++i)
        header.id |= quint32(static_cast<unsigned char>(packet[4 + i])) << (8 * i);
    header.number = static_cast<unsigned char>(packet[8]) >> 4;
    header.count = static_cast<unsigned char>(packet[8]) & 0x0F;
    return header;
}

// The part the harness saw kept last for an id and number.
struct Kept {
    int count = 0;
    QByteArray content;
};

quint64 key(quint32 id, int number) {
    return (quint64(id) << 8) | quint64(number);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    SplitReply split;
    QHash<quint64, Kept> kept;
    std::size_t at = 0;
    int datagrams = 0;
    while (size - at >= 2 && datagrams < 64) {
        ++datagrams;
        const std::size_t length =
            std::min<std::size_t>(data[at] | (data[at + 1] << 8), size - at - 2);
        at += 2;
        // A copy of its own exactly as long as the datagram, so that a read
        // past it is AddressSanitizer's to see.
        std::vector<char> bytes(data + at, data + at + length);
        at += length;
        const QByteArrayView packet(bytes.data(), qsizetype(bytes.size()));
        const Header header = readHeader(packet);

        const SplitReply::Added added = split.add(packet);
        using Outcome = SplitReply::Outcome;
        using Fault = SplitReply::Fault;
        require((added.outcome == Outcome::Refused) == (added.fault != Fault::None),
                "a part is refused exactly when a fault is named");
        require(added.outcome == Outcome::Whole || added.whole.isEmpty(),
                "only a finished reply gives bytes");
        require(SplitReply::isPart(packet) ==
                    (packet.size() >= 4 && std::memcmp(packet.data(), "\xFE\xFF\xFF\xFF", 4) == 0),
                "a part is told by its first four bytes");

        const bool fits = packet.size() <= SplitReply::kMaxPacketSize;
        const bool plain = !(header.id & SplitReply::kCompressedFlag);
        const bool numbered = header.count >= 1 && header.number < header.count;
        switch (added.fault) {
        case Fault::None:
            require(header.part && fits && plain && numbered,
                    "only a part within every bound is taken");
            break;
        case Fault::NotAPart:
            require(!header.part, "only what is not a part is called so");
            break;
        case Fault::TooLarge:
            require(header.part && !fits, "only a part past 1,400 bytes is too large");
            break;
        case Fault::Compressed:
            require(header.part && fits && !plain, "only a compressed id is refused as one");
            break;
        case Fault::BadNumber:
            require(header.part && fits && plain && !numbered,
                    "only a number past the count is refused as one");
            break;
        case Fault::CountDiffers:
            require(header.part && fits && plain && numbered,
                    "a part of another count is otherwise a good part");
            break;
        }

        if (added.outcome == Outcome::Kept)
            kept.insert(key(header.id, header.number),
                        {header.count, packet.sliced(SplitReply::kHeaderSize).toByteArray()});
        if (added.outcome == Outcome::Whole) {
            // Every other part of the reply was kept before, under its id and
            // count; the last one is this.
            QByteArray expected;
            for (int number = 0; number < header.count; ++number) {
                if (number == header.number) {
                    expected += packet.sliced(SplitReply::kHeaderSize);
                    continue;
                }
                const auto found = kept.constFind(key(header.id, number));
                require(found != kept.constEnd() && found->count == header.count,
                        "a reply is put together only from its own parts");
                expected += found->content;
            }
            require(added.whole == expected, "the parts are put together in number order");
            require(added.whole.size() <= SplitReply::kMaxParts * (SplitReply::kMaxPacketSize -
                                                                   SplitReply::kHeaderSize),
                    "a reply is at most fifteen full parts");
            for (int number = 0; number < header.count; ++number)
                kept.remove(key(header.id, number));
            // The reply is read as the fetch reads it; the reader's own
            // target checks what it makes of it.
            const DetailsReply reply = DetailsPackets::parseReply(added.whole);
            require(reply.players.size() <= 255, "the reply is read within bounds");
        }
    }
    return 0;
}
