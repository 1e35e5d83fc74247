// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/text/contentfingerprint.h"

#include <algorithm>
#include <cstring>

namespace {

// Four lanes of 64 bits each take every fourth word, so the multiplications
// of one stripe run side by side: the load reads tens of megabytes and the
// fingerprint must not slow it down noticeably.
constexpr quint64 kPrime1 = 0x9E3779B185EBCA87ULL;
constexpr quint64 kPrime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr quint64 kPrime3 = 0x165667B19E3779F9ULL;

constexpr quint64 rotl(quint64 x, int r) {
    return (x << r) | (x >> (64 - r));
}

// Each step is a one-to-one map of the lane for a given word, and of the word
// for a given lane: a file that differs in one word always gives another
// value.
constexpr quint64 round(quint64 lane, quint64 word) {
    return rotl(lane + word * kPrime2, 31) * kPrime1;
}

quint64 load64(const char *bytes) {
    quint64 word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

} // namespace

ContentFingerprint::ContentFingerprint()
    : m_lanes{kPrime1 + kPrime2, kPrime2, 0, quint64(0) - kPrime1} {}

void ContentFingerprint::addStripe(const char *bytes) {
    m_lanes[0] = round(m_lanes[0], load64(bytes));
    m_lanes[1] = round(m_lanes[1], load64(bytes + 8));
    m_lanes[2] = round(m_lanes[2], load64(bytes + 16));
    m_lanes[3] = round(m_lanes[3], load64(bytes + 24));
}

void ContentFingerprint::add(QByteArrayView bytes) {
    m_size += bytes.size();
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    if (m_pendingSize > 0) {
        const qsizetype take = std::min<qsizetype>(kStripe - m_pendingSize, left);
        std::memcpy(m_pending.data() + m_pendingSize, data, std::size_t(take));
        m_pendingSize += int(take);
        data += take;
        left -= take;
        if (m_pendingSize < kStripe)
            return;
        addStripe(m_pending.data());
        m_pendingSize = 0;
    }
    for (; left >= kStripe; left -= kStripe, data += kStripe)
        addStripe(data);
    std::memcpy(m_pending.data(), data, std::size_t(left));
    m_pendingSize = int(left);
}

quint64 ContentFingerprint::value() const {
    quint64 h =
        rotl(m_lanes[0], 1) + rotl(m_lanes[1], 7) + rotl(m_lanes[2], 12) + rotl(m_lanes[3], 18);
    h ^= quint64(m_size) * kPrime3;
    // The bytes of an unfinished stripe, one at a time; their count is in
    // the size.
    for (int i = 0; i < m_pendingSize; ++i)
        h = rotl(h ^ (quint64(static_cast<unsigned char>(m_pending[std::size_t(i)])) * kPrime3),
                 11) *
            kPrime1;
    h ^= h >> 33;
    h *= kPrime2;
    h ^= h >> 29;
    h *= kPrime3;
    h ^= h >> 32;
    return h;
}
