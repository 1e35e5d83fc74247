// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/masters/masterpackets.h"

#include "net/status/fieldreader.h"
#include "net/status/packetframe.h"

namespace MasterPackets {

namespace {

constexpr char kPagedType = 'f';
constexpr char kWholeType = 'd';
constexpr char kPagedMark = 0x0D;
constexpr char kOldMark = 0x0A;
constexpr qsizetype kSequenceSize = 4;

// True when the bytes from `from` to the end are a whole number of entries, none included. With 12
// bytes after `from` it is true; with 7, or with `from` past the end, it is false.
bool fitsFrom(qsizetype length, qsizetype from) {
    return length >= from && (length - from) % kEntrySize == 0;
}

// Reads the entries from `from` to the end; a last entry cut short is left
// out.
void readEntries(QByteArrayView packet, qsizetype from, MasterReply &reply) {
    // Only whole entries are read. With 20 bytes after `from`, three entries are read and the two
    // bytes left over set cutEntry.
    const qsizetype whole = (packet.size() - from) / kEntrySize;
    reply.cutEntry = (packet.size() - from) % kEntrySize != 0;
    reply.entries.reserve(whole);
    FieldReader reader(packet, from);
    for (qsizetype i = 0; i < whole; ++i) {
        quint32 ipv4 = 0;
        // The first byte goes to the top octet, so the address keeps network order and
        // isServable() can test its first octet with ipv4 >> 24.
        for (int b = 0; b < 4; ++b)
            ipv4 = (ipv4 << 8) | quint32(reader.byte());
        const int high = reader.byte();
        const quint16 port = quint16((high << 8) | reader.byte());
        // If the reader reports a failed read, this entry is not kept and no later entry is read.
        if (!reader.ok())
            break;
        if (isServable(ipv4, port))
            reply.entries.append({ipv4, port});
        else
            ++reply.dropped;
    }
}

// A reply holding only its fault; its form stays Rejected, the default.
MasterReply rejected(MasterReply::Fault fault) {
    MasterReply reply;
    reply.fault = fault;
    return reply;
}

} // namespace

// The sequence goes out little-endian, the same way parseReply() reads nextSequence, so a page's
// sequence is sent back byte for byte. Sequence 0 with no filter gives the five bytes alone.
QByteArray request(quint32 sequence, QByteArrayView filter) {
    QByteArray packet(1, kRequestType);
    PacketFrame::appendLittleEndian(packet, sequence);
    if (filter.isEmpty())
        return packet;
    packet += filter;
    packet += '\0';
    return packet;
}

QByteArray gameFilter(QByteArrayView gameFolder) {
    // No zero byte is added here; request() ends the filter with it.
    QByteArray filter("\\gamedir\\");
    filter += gameFolder;
    return filter;
}

bool isServable(quint32 ipv4, quint16 port) {
    return port != 0 && (ipv4 >> 24) != 0 && (ipv4 >> 28) != 0xE && ipv4 != 0xFFFFFFFFu;
}

MasterReply parseReply(QByteArrayView packet) {
    if (PacketFrame::kindOf(packet) != PacketFrame::Kind::Single)
        return rejected(MasterReply::Fault::NoHeader);
    const qsizetype afterType = PacketFrame::kHeaderLength + 1;
    const char type = PacketFrame::typeOf(packet);
    MasterReply reply;
    if (type == kWholeType) {
        reply.form = MasterReply::Form::Whole;
        // The 0A after 'd' is told by the length as in the 'f' forms; only
        // a datagram that fits neither way is read by its byte.
        const bool mark = packet.size() > afterType && packet[afterType] == kOldMark;
        const bool markFits = mark && fitsFrom(packet.size(), afterType + 1);
        // With 0A followed by 12 bytes, the layout fits without the skip (12 bytes) and not with
        // it (11), so the 0A is read as the first byte of an entry and not skipped.
        const bool skip = markFits || (mark && !fitsFrom(packet.size(), afterType));
        readEntries(packet, afterType + (skip ? 1 : 0), reply);
        return reply;
    }
    if (type != kPagedType)
        return rejected(MasterReply::Fault::UnknownType);
    if (packet.size() <= afterType)
        return rejected(MasterReply::Fault::CutShort);
    const char mark = packet[afterType];
    const qsizetype afterMark = afterType + 1;
    const qsizetype afterSequence = afterMark + kSequenceSize;
    bool paged = false;
    // Only the sequence has to be whole; the entries after it may be cut short.
    if (mark == kPagedMark) {
        if (packet.size() < afterSequence)
            return rejected(MasterReply::Fault::CutShort);
        paged = true;
    } else if (mark == kOldMark) {
        // The layout with a sequence is tried first. With 10 bytes after 0A, the 6 after the
        // sequence fit, so the reply is Paged. With 12 bytes only the layout without a sequence
        // fits, and with 7 neither fits. With none at all, the reply is Whole with no entries.
        if (fitsFrom(packet.size(), afterSequence))
            paged = true;
        else if (!fitsFrom(packet.size(), afterMark))
            return rejected(MasterReply::Fault::UnknownLayout);
    } else {
        return rejected(MasterReply::Fault::UnknownType);
    }
    if (paged) {
        reply.form = MasterReply::Form::Paged;
        FieldReader reader(packet, afterMark);
        reply.nextSequence = quint32(reader.littleEndian(int(kSequenceSize)));
        readEntries(packet, afterSequence, reply);
    } else {
        reply.form = MasterReply::Form::Whole;
        readEntries(packet, afterMark, reply);
    }
    return reply;
}

} // namespace MasterPackets
