// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <array>

// A fingerprint of a file's bytes, fed in pieces as they are read: its size
// and a 64-bit hash that does not depend on how the bytes were cut into
// pieces. Two fingerprints are equal when the bytes were (barring a hash
// collision, which the size check makes rarer still). It is not a
// cryptographic hash: it tells whether a file was changed, not by whom.
class ContentFingerprint {
public:
    ContentFingerprint();

    void add(QByteArrayView bytes);

    qint64 size() const { return m_size; }
    quint64 value() const;

    friend bool operator==(const ContentFingerprint &a, const ContentFingerprint &b) {
        return a.m_size == b.m_size && a.value() == b.value();
    }
    friend bool operator!=(const ContentFingerprint &a, const ContentFingerprint &b) {
        return !(a == b);
    }

private:
    static constexpr int kStripe = 32;
    void addStripe(const char *bytes);

    std::array<quint64, 4> m_lanes;
    std::array<char, kStripe> m_pending{};
    int m_pendingSize = 0;
    qint64 m_size = 0;
};
