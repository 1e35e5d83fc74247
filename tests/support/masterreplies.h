// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a master server of the game answers to a request for its list, as
// bytes, for the test master server (TestMasterServer) and for the core
// tests that play the master themselves. Written byte by byte from the
// protocol's public description and never with the program's own packet
// code, so that a reading shared by both cannot pass unseen; QStat checks
// these replies in tst_masterqstat.
//
// Pages are numbered in their sequence's fourth byte first: page 1 is
// 00 00 00 01, so a client that stops at a first byte of zero, or that
// sends back fewer than four bytes, loses every page after the first.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QtGlobal>

#include <algorithm>
#include <optional>

namespace MasterReplies {

struct Address {
    quint32 ipv4 = 0;
    quint16 port = 0;
};

enum class Form {
    // FF FF FF FF 'f' 0D, sequence, entries: in pages.
    Paged,
    // FF FF FF FF 'f' 0A, sequence, entries: in pages.
    PagedTen,
    // FF FF FF FF 'f' 0A, entries: all at once.
    WholeTen,
    // FF FF FF FF 'd', entries: all at once.
    Plain,
    // FF FF FF FF 'd' 0A, entries: all at once.
    PlainTen,
};

enum class Fault {
    None,
    // The last page's last entry cut to three bytes.
    CutEntry,
    // Never answers the page `missingPage`.
    MissingPage,
    // Every page points at one more, with new addresses each.
    Endless,
    // Each page is answered twice, after the page before it once more.
    RepeatedPage,
    // Pages of 10,000 new addresses each, without end.
    Flood,
};

struct Setup {
    Form form = Form::Paged;
    QList<Address> addresses;
    int perPage = 100;
    Fault fault = Fault::None;
    int missingPage = 1;
    // Pages numbered in the sequence's first byte instead: page 1 is
    // 01 00 00 00, as a little-endian count.
    bool countInFirstByte = false;
};

inline constexpr int kFloodPage = 10000;

inline quint32 sequenceOf(int page, bool countInFirstByte = false) {
    const auto k = quint32(page);
    return countInFirstByte ? k : ((k & 0xFF) << 24) | (k >> 8);
}

inline int pageOf(quint32 sequence, bool countInFirstByte = false) {
    return countInFirstByte ? int(sequence) : int((sequence >> 24) | ((sequence & 0xFFFFFF) << 8));
}

inline void addByte(QByteArray &bytes, quint32 value) {
    bytes += char(value & 0xFF);
}

inline void addLittleEndian32(QByteArray &bytes, quint32 value) {
    for (int i = 0; i < 4; ++i)
        addByte(bytes, value >> (8 * i));
}

inline void addEntry(QByteArray &bytes, const Address &address) {
    for (int shift = 24; shift >= 0; shift -= 8)
        addByte(bytes, address.ipv4 >> shift);
    addByte(bytes, address.port >> 8);
    addByte(bytes, address.port);
}

// One datagram of `form` with `entries`; `next` only where the form has a
// sequence.
inline QByteArray datagram(Form form, quint32 next, const QList<Address> &entries) {
    QByteArray bytes("\xFF\xFF\xFF\xFF", 4);
    switch (form) {
    case Form::Paged:
        bytes += "f\x0D";
        addLittleEndian32(bytes, next);
        break;
    case Form::PagedTen:
        bytes += "f\x0A";
        addLittleEndian32(bytes, next);
        break;
    case Form::WholeTen:
        bytes += "f\x0A";
        break;
    case Form::Plain:
        bytes += 'd';
        break;
    case Form::PlainTen:
        bytes += "d\x0A";
        break;
    }
    for (const Address &address : entries)
        addEntry(bytes, address);
    return bytes;
}

inline bool isPaged(Form form) {
    return form == Form::Paged || form == Form::PagedTen;
}

// Addresses made up for the pages that go on without end: 10.x.y.z, new on
// every page.
inline QList<Address> madeUp(int page, int count) {
    QList<Address> addresses;
    for (int i = 0; i < count; ++i)
        addresses.append({0x0A000000u + quint32(page) * quint32(count) + quint32(i) + 1, 27015});
    return addresses;
}

inline int pageCount(const Setup &setup) {
    if (!isPaged(setup.form))
        return 1;
    const int per = std::max(1, setup.perPage);
    return std::max<int>(1, int((setup.addresses.size() + per - 1) / per));
}

// The page `page` as the master sends it, before its faults but the cut.
inline QByteArray page(const Setup &setup, int page) {
    if (setup.fault == Fault::Endless)
        return datagram(setup.form, sequenceOf(page + 1, setup.countInFirstByte),
                        madeUp(page, setup.perPage));
    if (setup.fault == Fault::Flood)
        return datagram(setup.form, sequenceOf(page + 1, setup.countInFirstByte),
                        madeUp(page, kFloodPage));
    const int count = pageCount(setup);
    QByteArray bytes;
    if (!isPaged(setup.form)) {
        bytes = datagram(setup.form, 0, setup.addresses);
    } else {
        const QList<Address> entries =
            setup.addresses.mid(qsizetype(page) * setup.perPage, setup.perPage);
        bytes =
            datagram(setup.form,
                     page + 1 < count ? sequenceOf(page + 1, setup.countInFirstByte) : 0, entries);
    }
    if (setup.fault == Fault::CutEntry && page == count - 1 && !setup.addresses.isEmpty())
        bytes.chop(3);
    return bytes;
}

// The page a request asks for: '1', then the sequence; nothing for another
// request or a sequence that no page has.
inline std::optional<int> pageAsked(const Setup &setup, QByteArrayView request) {
    if (request.size() < 5 || request[0] != '1')
        return std::nullopt;
    quint32 sequence = 0;
    for (int i = 4; i >= 1; --i)
        sequence = (sequence << 8) | static_cast<unsigned char>(request[i]);
    return pageOf(sequence, setup.countInFirstByte);
}

// The datagrams the master sends back to `request`, in order.
inline QList<QByteArray> answer(const Setup &setup, QByteArrayView request) {
    const std::optional<int> asked = pageAsked(setup, request);
    if (!asked)
        return {};
    const int number = isPaged(setup.form) ? *asked : 0;
    const bool endless = setup.fault == Fault::Endless || setup.fault == Fault::Flood;
    if (number < 0 || (!endless && number >= pageCount(setup)))
        return {};
    if (setup.fault == Fault::MissingPage && number == setup.missingPage)
        return {};
    if (setup.fault == Fault::RepeatedPage) {
        QList<QByteArray> replies;
        if (number > 0)
            replies << page(setup, number - 1);
        replies << page(setup, number) << page(setup, number);
        return replies;
    }
    return {page(setup, number)};
}

} // namespace MasterReplies
