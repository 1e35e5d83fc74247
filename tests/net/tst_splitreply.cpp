// SPDX-License-Identifier: GPL-3.0-or-later
// Replies split over several datagrams, as GoldSrc servers send a long rules
// reply: put together in number order whatever order the parts come in, and
// bounded in every way a stranger's datagrams could abuse. The parts are
// written here from the public description of the header.

#include "net/status/splitreply.h"

#include <QTest>

Q_DECLARE_METATYPE(SplitReply::Outcome)
Q_DECLARE_METATYPE(SplitReply::Fault)

namespace {

using Outcome = SplitReply::Outcome;
using Fault = SplitReply::Fault;

// FE FF FF FF, the id little-endian, number << 4 | count, then the content.
QByteArray part(quint32 id, int number, int count, const QByteArray &content) {
    QByteArray packet = QByteArray::fromHex("FEFFFFFF");
    for (int i = 0; i < 4; ++i)
        packet += char((id >> (8 * i)) & 0xFF);
    packet += char(((number & 0x0F) << 4) | (count & 0x0F));
    return packet + content;
}

// The content of part `number`: easy to tell apart, and to check the order
// by.
QByteArray content(int number) {
    return QByteArray(3, char('a' + number));
}

QByteArray whole(int count) {
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += content(i);
    return bytes;
}

// The parts of reply `id` in the order given.
QList<QByteArray> parts(quint32 id, int count, const QList<int> &order) {
    QList<QByteArray> list;
    for (const int number : order)
        list.append(part(id, number, count, content(number)));
    return list;
}

} // namespace

class SplitReplyTest : public QObject {
    Q_OBJECT
private slots:
    void reassembly_data();
    void reassembly();
    void refusedParts_data();
    void refusedParts();
    void aFurtherReplyPushesOutTheOldest();
    void clearForgetsEverything();
};

void SplitReplyTest::reassembly_data() {
    QTest::addColumn<QList<QByteArray>>("packets");
    QTest::addColumn<QList<Outcome>>("outcomes");
    // The reply put together, where one is.
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<bool>("unfinished");

    QTest::newRow("one part of one")
        << parts(7, 1, {0}) << QList<Outcome>{Outcome::Whole} << whole(1) << false;
    QTest::newRow("in order") << parts(7, 3, {0, 1, 2})
                              << QList<Outcome>{Outcome::Kept, Outcome::Kept, Outcome::Whole}
                              << whole(3) << false;
    QTest::newRow("last first") << parts(7, 3, {2, 1, 0})
                                << QList<Outcome>{Outcome::Kept, Outcome::Kept, Outcome::Whole}
                                << whole(3) << false;
    QTest::newRow("shuffled") << parts(7, 4, {2, 0, 3, 1})
                              << QList<Outcome>{Outcome::Kept, Outcome::Kept, Outcome::Kept,
                                                Outcome::Whole}
                              << whole(4) << false;
    QTest::newRow("fifteen parts, the most")
        << parts(7, 15, {14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0})
        << QList<Outcome>(14, Outcome::Kept) + QList<Outcome>{Outcome::Whole} << whole(15) << false;
    QTest::newRow("a duplicate is ignored")
        << parts(7, 3, {0, 1, 1, 2})
        << QList<Outcome>{Outcome::Kept, Outcome::Kept, Outcome::Ignored, Outcome::Whole}
        << whole(3) << false;
    QTest::newRow("a duplicate with other content keeps the first")
        << parts(7, 2, {0}) + QList<QByteArray>{part(7, 0, 2, "zzz")} + parts(7, 2, {1})
        << QList<Outcome>{Outcome::Kept, Outcome::Ignored, Outcome::Whole} << whole(2) << false;
    QTest::newRow("a late part of a finished reply is ignored")
        << parts(7, 2, {0, 1, 1}) << QList<Outcome>{Outcome::Kept, Outcome::Whole, Outcome::Ignored}
        << whole(2) << false;
    QTest::newRow("a part missing")
        << parts(7, 3, {0, 2}) << QList<Outcome>{Outcome::Kept, Outcome::Kept} << QByteArray()
        << true;
    QTest::newRow("the last part under another id")
        << parts(7, 3, {0, 1}) + parts(7 ^ 0x4000, 3, {2})
        << QList<Outcome>{Outcome::Kept, Outcome::Kept, Outcome::Kept} << QByteArray() << true;
    QTest::newRow("two replies at once, each whole")
        << QList<QByteArray>{part(1, 0, 2, "one-"), part(2, 1, 2, "-two"), part(2, 0, 2, "two"),
                             part(1, 1, 2, "one")}
        << QList<Outcome>{Outcome::Kept, Outcome::Kept, Outcome::Whole, Outcome::Whole}
        << QByteArray("one-one") << false;
    QTest::newRow("parts of nothing but the header")
        << QList<QByteArray>{part(7, 1, 2, {}), part(7, 0, 2, {})}
        << QList<Outcome>{Outcome::Kept, Outcome::Whole} << QByteArray() << false;
    QTest::newRow("1,400 bytes is a part")
        << QList<QByteArray>{part(7, 0, 1, QByteArray(1400 - 9, 'x'))}
        << QList<Outcome>{Outcome::Whole} << QByteArray(1400 - 9, 'x') << false;
}

void SplitReplyTest::reassembly() {
    QFETCH(QList<QByteArray>, packets);
    QFETCH(QList<Outcome>, outcomes);
    QFETCH(QByteArray, expected);
    QFETCH(bool, unfinished);
    QCOMPARE(packets.size(), outcomes.size());

    SplitReply split;
    QByteArray last;
    for (qsizetype i = 0; i < packets.size(); ++i) {
        QVERIFY(SplitReply::isPart(packets[i]));
        const SplitReply::Added added = split.add(packets[i]);
        QCOMPARE(added.outcome, outcomes[i]);
        QCOMPARE(added.fault, Fault::None);
        if (added.outcome == Outcome::Whole)
            last = added.whole;
        else
            QVERIFY(added.whole.isEmpty());
    }
    QCOMPARE(last, expected);
    QCOMPARE(split.hasUnfinished(), unfinished);
}

void SplitReplyTest::refusedParts_data() {
    QTest::addColumn<QList<QByteArray>>("before");
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<Fault>("fault");

    QTest::newRow("compressed") << QList<QByteArray>{} << part(0x80000007u, 0, 2, "BZh9")
                                << Fault::Compressed;
    QTest::newRow("compressed, among plain parts of its id")
        << parts(7, 2, {0}) << part(0x80000007u, 1, 2, "x") << Fault::Compressed;
    QTest::newRow("a count of none")
        << QList<QByteArray>{} << part(7, 0, 0, "x") << Fault::BadNumber;
    QTest::newRow("a number past the count")
        << QList<QByteArray>{} << part(7, 3, 3, "x") << Fault::BadNumber;
    QTest::newRow("number fifteen of fifteen")
        << QList<QByteArray>{} << part(7, 15, 15, "x") << Fault::BadNumber;
    QTest::newRow("another count than its id's parts")
        << parts(7, 3, {0}) << part(7, 1, 4, "x") << Fault::CountDiffers;
    QTest::newRow("1,401 bytes") << QList<QByteArray>{} << part(7, 0, 1, QByteArray(1401 - 9, 'x'))
                                 << Fault::TooLarge;
    QTest::newRow("header cut short")
        << QList<QByteArray>{} << QByteArray::fromHex("FEFFFFFF07000000") << Fault::NotAPart;
    QTest::newRow("a single packet")
        << QList<QByteArray>{} << QByteArray::fromHex("FFFFFFFF4500000000") << Fault::NotAPart;
}

// A refused part changes nothing: the reply it claimed to belong to is put
// together from its proper parts all the same.
void SplitReplyTest::refusedParts() {
    QFETCH(QList<QByteArray>, before);
    QFETCH(QByteArray, packet);
    QFETCH(Fault, fault);
    SplitReply split;
    for (const QByteArray &earlier : before)
        QCOMPARE(split.add(earlier).outcome, Outcome::Kept);
    const SplitReply::Added added = split.add(packet);
    QCOMPARE(added.outcome, Outcome::Refused);
    QCOMPARE(added.fault, fault);
    QVERIFY(added.whole.isEmpty());
    QCOMPARE(split.hasUnfinished(), !before.isEmpty());
    if (!before.isEmpty()) {
        const int count = before.first()[8] & 0x0F;
        SplitReply::Added rest;
        for (int number = 1; number < count; ++number)
            rest = split.add(part(7, number, count, content(number)));
        QCOMPARE(rest.outcome, Outcome::Whole);
        QCOMPARE(rest.whole, whole(count));
    }
}

// Replies gathered at once are bounded: a part of one more pushes out the
// reply begun longest ago, whose later parts then make a start of their own.
void SplitReplyTest::aFurtherReplyPushesOutTheOldest() {
    SplitReply split;
    for (quint32 id = 1; id <= quint32(SplitReply::kMaxSets); ++id)
        QCOMPARE(split.add(part(id, 0, 2, content(0))).outcome, Outcome::Kept);
    QCOMPARE(split.add(part(99, 0, 2, content(0))).outcome, Outcome::Kept);
    // Reply 1 lost its first part.
    QCOMPARE(split.add(part(1, 1, 2, content(1))).outcome, Outcome::Kept);
    // Reply 2 was pushed out by reply 1's new start; 3 is still whole.
    QCOMPARE(split.add(part(3, 1, 2, content(1))).outcome, Outcome::Whole);
    QCOMPARE(split.add(part(2, 1, 2, content(1))).outcome, Outcome::Kept);
    QVERIFY(split.hasUnfinished());
}

void SplitReplyTest::clearForgetsEverything() {
    SplitReply split;
    QCOMPARE(split.add(part(5, 0, 2, content(0))).outcome, Outcome::Kept);
    QCOMPARE(split.add(part(6, 0, 1, content(0))).outcome, Outcome::Whole);
    split.clear();
    QVERIFY(!split.hasUnfinished());
    // Neither the half reply nor the finished one is remembered.
    QCOMPARE(split.add(part(5, 1, 2, content(1))).outcome, Outcome::Kept);
    QCOMPARE(split.add(part(6, 0, 1, content(0))).outcome, Outcome::Whole);
}

QTEST_APPLESS_MAIN(SplitReplyTest)
#include "tst_splitreply.moc"
