// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QtGlobal>

#include <optional>

// The game's master servers, as asked for their list of game servers.
//
// The request is one datagram without the FF FF FF FF header: '1' (0x31),
// four bytes of sequence, then the filter, ended by a zero byte. The first
// page asks with a sequence of zero; each reply hands out the sequence of
// the page after it, which is sent back as it came, all four bytes. With no
// filter, every page is the five bytes alone, without a zero byte: that is
// what QStat's -hlm sends, on the first page and on every later one
// (tst_masterqstat compares the bytes), so any master QStat can page
// through reads ours as it reads QStat's.
//
// Replies come in every form masters sent over the years:
//   FF FF FF FF 'f' 0D, 4-byte sequence, entries
//   FF FF FF FF 'f' 0A, 4-byte sequence, entries   (some daemons)
//   FF FF FF FF 'f' 0A, entries                     (newer masters)
//   FF FF FF FF 'd', entries                        (the oldest, to 'c')
//   FF FF FF FF 'd' 0A, entries
// An entry is six bytes: the IPv4 address in network order, then the port,
// big-endian. The two 'f' 0A forms are told apart by their length: the
// entries fill the rest exactly after one header and not after the other,
// since the two headers differ by four bytes and no multiple of six is
// four. A sequence of zero, in all four bytes, ends the list.
namespace MasterPackets {

inline constexpr qsizetype kEntrySize = 6;
inline constexpr char kRequestType = '1';

struct ServerAddress {
    quint32 ipv4 = 0;
    quint16 port = 0;

    quint64 key() const { return (quint64(ipv4) << 16) | port; }
    friend bool operator==(const ServerAddress &, const ServerAddress &) = default;
};

struct MasterReply {
    enum class Form {
        Rejected,
        // 'f' 0D, or 'f' 0A with a sequence: one page of several.
        Paged,
        // 'f' 0A without a sequence, 'd', 'd' 0A: the whole list at once.
        Whole,
    };
    enum class Fault {
        None,
        // Not FF FF FF FF and a type byte.
        NoHeader,
        // A type other than 'f' and 'd', or an 'f' whose next byte is
        // neither 0D nor 0A.
        UnknownType,
        // Too short for its header.
        CutShort,
        // An 'f' 0A datagram whose length fits neither layout: where its
        // entries start cannot be told, so none of them can be trusted.
        UnknownLayout,
    };

    Form form = Form::Rejected;
    Fault fault = Fault::None;
    // The page after this one; 0 on the last. Only a Paged reply has one.
    quint32 nextSequence = 0;
    // The entries a server may be asked at, in the order sent.
    QList<ServerAddress> entries;
    // Entries read but not kept (see isServable()).
    int dropped = 0;
    // Bytes at the end too few for a whole entry, which were left out.
    bool cutEntry = false;
};

// The request for the page `sequence` (0 for the first), with `filter`, as
// "\gamedir\cstrike", or none.
QByteArray request(quint32 sequence, QByteArrayView filter);

// The filter that asks for the servers of one game folder ("cstrike").
QByteArray gameFilter(QByteArrayView gameFolder);

// One reply datagram; never reads outside it.
MasterReply parseReply(QByteArrayView packet);

// Whether a server could be at `ipv4`:`port`. Not: 0.0.0.0/8 ("this
// network", where nothing can be asked), port 0, multicast (224.0.0.0/4),
// or the limited broadcast 255.255.255.255. An address ending in .255 is
// kept: it is a broadcast only in a /24 or narrower, and the master cannot
// know the network's mask; such hosts exist in wider networks.
bool isServable(quint32 ipv4, quint16 port);

} // namespace MasterPackets
