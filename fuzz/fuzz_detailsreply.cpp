// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes are one whole reply to a players or rules request: a datagram,
// or the parts of a split one put together, from a server or from anyone
// who knows the port. What the user relies on: the reader never reads
// outside the reply, shows nothing that is not in it, and keeps its lists
// and texts within their bounds. Every accepted reply is walked again here,
// field by field, with a reader of this file's own; the lists must be what
// that walk finds, each text decoded as UTF-8 when its bytes are valid UTF-8
// and in the code page otherwise, cut at the cap, every control character a
// space.

#include "core/text/codepage.h"
#include "fuzzsupport.h"
#include "net/status/detailspackets.h"
#include "net/status/replytext.h"
#include "net/status/statuspackets.h"

#include <QStringDecoder>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

using Fuzz::require;

namespace {

bool isControl(QChar c) {
    return c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

// What a text's bytes should read as, written apart from the reader.
QString expectedText(QByteArrayView bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom |
                                                     QStringDecoder::Flag::Stateless);
    // Qt's decoder says what valid UTF-8 is; QString::fromUtf8, as the
    // reader, drops a leading byte-order mark.
    const QString decoded = decoder.decode(bytes);
    QString text = decoder.hasError() ? CodePage::decode(bytes) : QString::fromUtf8(bytes);
    for (QChar &c : text) {
        if (isControl(c))
            c = u' ';
    }
    return text;
}

// Whether the reader's `text` is what the bytes give, allowing for the cap:
// a text at the cap is the start of the whole, short by at most the half of
// a surrogate pair.
bool readsAs(QByteArrayView bytes, const QString &text) {
    if (text.size() > ReplyText::kMaxLength)
        return false;
    const QString whole = expectedText(bytes);
    if (whole == text)
        return true;
    return text.size() >= ReplyText::kMaxLength - 1 && whole.startsWith(text);
}

bool hasControl(const QString &text) {
    for (const QChar c : text) {
        if (isControl(c))
            return true;
    }
    return false;
}

// A walk over the reply of this file's own.
class Walk {
public:
    Walk(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size), m_pos(5) {}
    bool has(std::size_t n) const { return m_size - m_pos >= n; }
    std::optional<unsigned> byte() {
        if (!has(1))
            return std::nullopt;
        return m_data[m_pos++];
    }
    std::optional<std::uint32_t> u32() {
        if (!has(4))
            return std::nullopt;
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | m_data[m_pos + std::size_t(i)];
        m_pos += 4;
        return v;
    }
    std::optional<QByteArrayView> text() {
        const void *zero =
            m_pos < m_size ? std::memchr(m_data + m_pos, 0, m_size - m_pos) : nullptr;
        if (!zero)
            return std::nullopt;
        const std::size_t length =
            std::size_t(static_cast<const std::uint8_t *>(zero) - m_data) - m_pos;
        const QByteArrayView bytes(reinterpret_cast<const char *>(m_data + m_pos),
                                   qsizetype(length));
        m_pos += length + 1;
        return bytes;
    }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_pos;
};

// Whether the 'D' reply's entries are what the walk finds; false when the
// walk runs out before the count.
bool walkPlayers(const std::uint8_t *data, std::size_t size, const DetailsReply *reply) {
    Walk walk(data, size);
    const std::optional<unsigned> count = walk.byte();
    if (!count)
        return false;
    for (unsigned i = 0; i < *count; ++i) {
        const std::optional<unsigned> index = walk.byte();
        const std::optional<QByteArrayView> name = index ? walk.text() : std::nullopt;
        const std::optional<std::uint32_t> score = name ? walk.u32() : std::nullopt;
        const std::optional<std::uint32_t> time = score ? walk.u32() : std::nullopt;
        if (!time)
            return false;
        if (!reply)
            continue;
        const PlayerEntry &player = reply->players[qsizetype(i)];
        require(player.index == int(*index), "a player's index is its byte");
        require(readsAs(*name, player.name), "a player's name is the text in the reply");
        require(player.score == qint32(*score), "a player's score is its four bytes");
        const float seconds = std::bit_cast<float>(*time);
        if (player.secondsPlayed) {
            require(std::isfinite(seconds) && seconds >= 0 &&
                        *player.secondsPlayed == qint64(seconds) &&
                        *player.secondsPlayed <= DetailsPackets::kMaxSecondsPlayed,
                    "a time played is the whole seconds of the float sent");
        } else {
            require(!std::isfinite(seconds) || seconds < 0 ||
                        double(seconds) > double(DetailsPackets::kMaxSecondsPlayed),
                    "only a time that is no time is unknown");
        }
    }
    return true;
}

bool walkRules(const std::uint8_t *data, std::size_t size, const DetailsReply *reply) {
    Walk walk(data, size);
    const std::optional<unsigned> low = walk.byte();
    const std::optional<unsigned> high = low ? walk.byte() : std::nullopt;
    if (!high)
        return false;
    const unsigned count = *low | (*high << 8);
    for (unsigned i = 0; i < count; ++i) {
        const std::optional<QByteArrayView> name = walk.text();
        const std::optional<QByteArrayView> value = name ? walk.text() : std::nullopt;
        if (!value)
            return false;
        if (!reply)
            continue;
        const RuleEntry &rule = reply->rules[qsizetype(i)];
        require(readsAs(*name, rule.name) && readsAs(*value, rule.value),
                "a rule's name and value are the texts in the reply");
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // Read straight from libFuzzer's buffer, which ends exactly at `size`:
    // AddressSanitizer then stops any read past the reply.
    const QByteArrayView packet(reinterpret_cast<const char *>(data), qsizetype(size));
    const DetailsReply reply = DetailsPackets::parseReply(packet);

    using Kind = DetailsReply::Kind;
    using Fault = DetailsReply::Fault;
    require((reply.kind == Kind::Rejected) == (reply.fault != Fault::None),
            "a reply is rejected exactly when a fault is named");
    require(reply.kind == Kind::Players || reply.players.isEmpty(), "only 'D' lists players");
    require(reply.kind == Kind::Rules || reply.rules.isEmpty(), "only 'E' lists rules");
    require(reply.players.size() <= 255, "a byte counts the players");
    require(reply.rules.size() <= DetailsPackets::kMaxRules, "no more rules than the cap");
    for (const PlayerEntry &player : reply.players)
        require(!hasControl(player.name), "no name holds a control character");
    for (const RuleEntry &rule : reply.rules)
        require(!hasControl(rule.name) && !hasControl(rule.value),
                "no rule holds a control character");

    const bool single = size >= 5 && std::memcmp(data, "\xFF\xFF\xFF\xFF", 4) == 0;
    if (size >= 4 && std::memcmp(data, "\xFE\xFF\xFF\xFF", 4) == 0)
        require(reply.fault == Fault::SplitPacket, "a part of a split reply is not read alone");
    if (reply.kind != Kind::Rejected)
        require(single, "only a single-packet header is read");
    const char type = single ? char(data[4]) : 0;

    switch (reply.kind) {
    case Kind::Rejected:
        if (reply.fault == Fault::UnknownType)
            require(single && type != 'A' && type != 'D' && type != 'E',
                    "only other types are unknown");
        if (reply.fault == Fault::CutShort) {
            if (type == 'D')
                require(!walkPlayers(data, size, nullptr), "a whole 'D' reply is read");
            else if (type == 'E')
                require(!walkRules(data, size, nullptr), "a whole 'E' reply is read");
            else
                require(type == 'A' && size < 9, "a challenge is cut short only before its end");
        }
        if (reply.fault == Fault::TooManyRules)
            require(type == 'E' && size >= 7 &&
                        int(data[5] | (data[6] << 8)) > DetailsPackets::kMaxRules,
                    "only a count past the cap is too many");
        break;
    case Kind::Challenge:
        require(type == 'A' && size >= 9, "a challenge has its four bytes");
        require(DetailsPackets::playersRequest(reply.challenge).right(4) == packet.sliced(5, 4),
                "the challenge goes back as it came");
        break;
    case Kind::Players:
        require(type == 'D', "players come in a 'D' reply");
        require(reply.players.size() == data[5], "as many players as the count says");
        require(walkPlayers(data, size, &reply), "every player stands in the reply");
        break;
    case Kind::Rules:
        require(type == 'E', "rules come in an 'E' reply");
        require(reply.rules.size() == int(data[5] | (data[6] << 8)),
                "as many rules as the count says");
        require(walkRules(data, size, &reply), "every rule stands in the reply");
        break;
    }

    // Bytes after a whole reply change nothing of it.
    if (reply.kind != Kind::Rejected) {
        std::vector<char> longer(data, data + size);
        longer.push_back(char(size * 31));
        longer.push_back('\0');
        const DetailsReply again =
            DetailsPackets::parseReply(QByteArrayView(longer.data(), qsizetype(longer.size())));
        require(again.kind == reply.kind && again.challenge == reply.challenge &&
                    again.players == reply.players && again.rules == reply.rules,
                "trailing bytes change nothing");
    }
    return 0;
}
