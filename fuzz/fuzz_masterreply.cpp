// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes are one datagram that came back to "Find servers": from a master
// server, or from anyone who knows the port. What the user relies on: the
// reader never reads outside the datagram, every address it gives stood in
// the datagram as a whole entry where the reply's form puts its entries, no
// address it gives is one nothing can be asked at, and the next page is
// asked with the sequence's four bytes as they came.

#include "net/masters/masterpackets.h"
#include "net/masters/masterquery.h"
#include "fuzzsupport.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

using Fuzz::require;
using MasterPackets::MasterReply;

namespace {

// The drop rules, written apart from the reader's.
bool askable(quint32 ipv4, quint16 port) {
    const unsigned first = ipv4 >> 24;
    return port != 0 && first != 0 && !(first >= 224 && first <= 239) && ipv4 != 0xFFFFFFFFu;
}

QByteArray entryBytes(const MasterPackets::ServerAddress &a) {
    QByteArray bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes += char((a.ipv4 >> shift) & 0xFF);
    bytes += char(a.port >> 8);
    bytes += char(a.port & 0xFF);
    return bytes;
}

bool sameReply(const MasterReply &a, const MasterReply &b) {
    return a.form == b.form && a.fault == b.fault && a.nextSequence == b.nextSequence &&
           a.entries == b.entries && a.dropped == b.dropped && a.cutEntry == b.cutEntry;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // Read straight from libFuzzer's buffer, which ends exactly at `size`:
    // AddressSanitizer then stops any read past the datagram.
    const QByteArrayView packet(reinterpret_cast<const char *>(data), qsizetype(size));
    const MasterReply reply = MasterPackets::parseReply(packet);

    require((reply.form == MasterReply::Form::Rejected) ==
                (reply.fault != MasterReply::Fault::None),
            "a datagram is rejected exactly when a fault is named");
    require(sameReply(reply, MasterPackets::parseReply(packet)), "reading is deterministic");
    if (reply.form == MasterReply::Form::Rejected) {
        require(reply.entries.isEmpty() && reply.dropped == 0, "a rejected datagram gives nothing");
        return 0;
    }
    require(size >= 5 && std::memcmp(data, "\xFF\xFF\xFF\xFF", 4) == 0,
            "only a single-packet header is read");
    require(data[4] == 'f' || data[4] == 'd', "only 'f' and 'd' replies are read");

    // Where the entries start: after 'f' 0D or 'f' 0A and a sequence, after
    // 'f' 0A alone, after 'd' or 'd' 0A.
    qsizetype from = 5;
    if (reply.form == MasterReply::Form::Paged) {
        require(data[4] == 'f' && size >= 10 && (data[5] == 0x0D || data[5] == 0x0A),
                "a paged reply is 'f' 0D or 'f' 0A with a sequence");
        quint32 sequence = 0;
        for (int i = 3; i >= 0; --i)
            sequence = (sequence << 8) | data[6 + i];
        require(reply.nextSequence == sequence, "the sequence is the four bytes after the mark");
        const QByteArray request = MasterPackets::request(reply.nextSequence, {});
        require(request.size() == 5 && request[0] == '1' &&
                    std::memcmp(request.constData() + 1, data + 6, 4) == 0,
                "the next request sends the sequence's four bytes back as they came");
        from = 10;
    } else if (data[4] == 'f') {
        require(size >= 6 && data[5] == 0x0A, "a whole 'f' reply is 'f' 0A");
        require(reply.nextSequence == 0, "a whole reply has no next page");
        from = 6;
    } else {
        from = (size > 5 && data[5] == 0x0A && (size - 5) % 6 != 0) ? 6 : 5;
    }
    require(qsizetype(size) >= from, "the entries start inside the datagram");
    const qsizetype room = (qsizetype(size) - from) / MasterPackets::kEntrySize;
    require(reply.entries.size() + reply.dropped == room,
            "every whole entry is either kept or dropped, and no more fit the datagram");
    require(reply.cutEntry == ((qsizetype(size) - from) % MasterPackets::kEntrySize != 0),
            "only a cut last entry is left out");
    if (data[4] == 'f' && data[5] == 0x0A)
        require((reply.form == MasterReply::Form::Paged) != ((size - 6) % 6 == 0) &&
                    !reply.cutEntry,
                "an 'f' 0A reply fits exactly one of its layouts");

    qsizetype at = from;
    for (const MasterPackets::ServerAddress &entry : reply.entries) {
        require(askable(entry.ipv4, entry.port), "every address kept can be asked");
        // In order, each at an entry's place.
        const QByteArray bytes = entryBytes(entry);
        while (at + MasterPackets::kEntrySize <= qsizetype(size) &&
               std::memcmp(data + at, bytes.constData(), MasterPackets::kEntrySize) != 0)
            at += MasterPackets::kEntrySize;
        require(at + MasterPackets::kEntrySize <= qsizetype(size),
                "every address kept stands whole in the datagram, in order");
        at += MasterPackets::kEntrySize;
    }

    // The query takes what the reader gives, each address once, and never
    // more than it asked for.
    MasterQuery query;
    MasterQuery::Pacing pacing;
    pacing.maxAddresses = 8;
    query.start({{0x7F000001, 27010}}, {}, pacing, 0);
    std::vector<MasterQuery::Outgoing> out;
    query.advance(0, out);
    query.receive(0x7F000001, 27010, packet, 1);
    const QList<MasterPackets::ServerAddress> found = query.takeAddresses();
    require(found.size() <= reply.entries.size() && found.size() <= pacing.maxAddresses,
            "the query keeps no more than the reply gave, within its bound");
    return 0;
}
