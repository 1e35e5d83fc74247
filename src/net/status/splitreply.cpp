// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/status/splitreply.h"

#include "net/status/packetframe.h"

#include <QtEndian>

#include <algorithm>

namespace {

SplitReply::Added refused(SplitReply::Fault fault) {
    SplitReply::Added added;
    added.outcome = SplitReply::Outcome::Refused;
    added.fault = fault;
    return added;
}

SplitReply::Added outcome(SplitReply::Outcome outcome) {
    SplitReply::Added added;
    added.outcome = outcome;
    return added;
}

} // namespace

bool SplitReply::isPart(QByteArrayView packet) {
    return PacketFrame::kindOf(packet) == PacketFrame::Kind::SplitPart;
}

// The part's header is nine bytes: four of frame, four of id and one of numbering. What follows is
// the part's share of the reply.
SplitReply::Added SplitReply::add(QByteArrayView packet) {
    if (!isPart(packet) || packet.size() < kHeaderSize)
        return refused(Fault::NotAPart);
    if (packet.size() > kMaxPacketSize)
        return refused(Fault::TooLarge);
    const auto id = qFromLittleEndian<quint32>(packet.data() + 4);
    if (id & kCompressedFlag)
        return refused(Fault::Compressed);
    // For example, the byte 0x23 is part number 2 of 3.
    const auto numbering = static_cast<unsigned char>(packet[8]);
    const int number = numbering >> 4;
    const int count = numbering & 0x0F;
    if (count == 0 || count > kMaxParts || number >= count)
        return refused(Fault::BadNumber);
    // This is checked before the sets, so a late repeat of a finished reply never starts a new
    // set.
    if (m_finished.contains(id))
        return outcome(Outcome::Ignored);

    auto set =
        std::find_if(m_sets.begin(), m_sets.end(), [id](const Set &s) { return s.id == id; });
    if (set == m_sets.end()) {
        // Gathering a fifth reply pushes out the oldest unfinished one, together with whatever
        // parts it held.
        if (int(m_sets.size()) >= kMaxSets)
            m_sets.erase(m_sets.begin());
        Set fresh;
        fresh.id = id;
        fresh.count = count;
        m_sets.push_back(std::move(fresh));
        set = m_sets.end() - 1;
    } else if (set->count != count) {
        return refused(Fault::CountDiffers);
    }
    std::optional<QByteArray> &part = set->parts[std::size_t(number)];
    if (part)
        return outcome(Outcome::Ignored);
    // Only the contents after the header are kept.
    part = packet.sliced(kHeaderSize).toByteArray();
    // held counts distinct parts, since a repeated number returned Ignored above. The reply is
    // whole when held equals count.
    if (++set->held < set->count)
        return outcome(Outcome::Kept);

    Added added = outcome(Outcome::Whole);
    qsizetype size = 0;
    for (int i = 0; i < set->count; ++i)
        size += set->parts[std::size_t(i)]->size();
    added.whole.reserve(size);
    // The parts are joined in number order, whatever order they arrived in.
    for (int i = 0; i < set->count; ++i)
        added.whole += *set->parts[std::size_t(i)];
    m_finished.append(id);
    // Only the last kMaxSets finished ids are remembered, so a part of an older reply would start
    // a new set.
    if (m_finished.size() > kMaxSets)
        m_finished.removeFirst();
    // The iterator is not used after the erase, because the joined bytes are already in added.
    m_sets.erase(set);
    return added;
}

void SplitReply::clear() {
    m_sets.clear();
    m_finished.clear();
}
