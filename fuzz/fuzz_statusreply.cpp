// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes are one datagram that came back to a status check: from a
// server, or from anyone who knows the port. What the user relies on: the
// reader never reads outside the datagram, and what it shows was in the
// datagram. A reply is either rejected, or every text it gives stands in the
// packet: for 'I' and 'm' replies in field order, each as the bytes before a
// zero byte; for an info string, as the bytes of a value, between a
// backslash and the next backslash or the final zero byte. Each is decoded
// as UTF-8 when its bytes are valid UTF-8 and in the code page otherwise,
// and every control character in it is a space: no text holds one.

#include "core/text/codepage.h"
#include "fuzzsupport.h"
#include "net/status/replytext.h"
#include "net/status/statuspackets.h"

#include <QStringDecoder>

#include <algorithm>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

using Fuzz::require;

namespace {

// Qt's decoder, not the reader's own test, says what valid UTF-8 is.
bool qtSaysValidUtf8(QByteArrayView bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom |
                                                     QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

bool isControl(QChar c) {
    return c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

QString expectedText(QByteArrayView bytes) {
    QString text = qtSaysValidUtf8(bytes) ? QString::fromUtf8(bytes) : CodePage::decode(bytes);
    for (QChar &c : text) {
        if (isControl(c))
            c = u' ';
    }
    return text;
}

bool hasControl(const QString &text) {
    return std::any_of(text.cbegin(), text.cend(), isControl);
}

// Whether the reader makes `text` of `bytes`; a text cut at the length cap
// may be the start of longer bytes.
bool readsAs(QByteArrayView bytes, const QString &text) {
    const bool cut = text.size() >= ReplyText::kMaxLength - 1;
    // A byte gives at most one UTF-16 unit, and three bytes at least one,
    // besides a leading byte-order mark, which gives none.
    if (bytes.size() < text.size() || (!cut && bytes.size() > 3 * text.size() + 3))
        return false;
    // A text that starts with a plain character starts with its byte, or
    // with a UTF-8 byte-order mark, which the decoding drops.
    if (!text.isEmpty() && text[0].unicode() > u' ' && text[0].unicode() < 0x7F &&
        bytes[0] != char(text[0].unicode()) && !bytes.startsWith("\xEF\xBB\xBF"))
        return false;
    const QString whole = expectedText(bytes);
    return whole == text || (cut && whole.size() > text.size() && whole.startsWith(text));
}

// Walks the packet for the texts of a reply, in their order.
class TextFinder {
public:
    explicit TextFinder(QByteArrayView packet) : m_packet(packet) {}

    // Whether `text` is what the reader makes of the bytes up to a zero
    // byte, at or after the last text found. The earliest end leaves the
    // most room for the texts after it.
    bool find(const QString &text) {
        qsizetype runStart = m_pos;
        for (qsizetype zero = m_packet.indexOf('\0', m_pos); zero >= 0;
             zero = m_packet.indexOf('\0', zero + 1)) {
            // The text's bytes hold no zero: they start within this run.
            for (qsizetype at = runStart; at <= zero; ++at) {
                if (readsAs(m_packet.sliced(at, zero - at), text)) {
                    m_pos = zero + 1;
                    return true;
                }
            }
            runStart = zero + 1;
        }
        return false;
    }

private:
    QByteArrayView m_packet;
    qsizetype m_pos = 5;
};

const QByteArrayView kInfoStringHead("\xFF\xFF\xFF\xFFinfostringresponse\0", 23);

// Whether `text` is missing (empty) or what the reader makes of one value of
// the info string: bytes after a backslash, up to the next backslash or the
// end of the string.
bool isInfoValue(QByteArrayView info, const QString &text) {
    if (text.isEmpty())
        return true;
    for (qsizetype slash = info.indexOf('\\'); slash >= 0;) {
        const qsizetype next = info.indexOf('\\', slash + 1);
        const qsizetype end = next < 0 ? info.size() : next;
        if (readsAs(info.sliced(slash + 1, end - slash - 1), text))
            return true;
        slash = next;
    }
    return false;
}

quint32 littleEndian32(QByteArrayView bytes) {
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
}

// What a trailing byte or two must not change.
bool sameMainFields(const StatusReply &a, const StatusReply &b) {
    return a.kind == b.kind && a.fault == b.fault && a.challenge == b.challenge &&
           a.name == b.name && a.map == b.map && a.folder == b.folder && a.game == b.game &&
           a.version == b.version && a.reportedAddress == b.reportedAddress &&
           a.players == b.players && a.maxPlayers == b.maxPlayers && a.bots == b.bots &&
           a.protocol == b.protocol && a.appId == b.appId && a.serverType == b.serverType &&
           a.environment == b.environment && a.password == b.password && a.vac == b.vac &&
           a.isMod == b.isMod && a.modLink == b.modLink && a.modDownload == b.modDownload &&
           a.modVersion == b.modVersion && a.modSize == b.modSize;
}

bool sameFieldsButVacAndBots(StatusReply a, StatusReply b) {
    a.vac = b.vac;
    a.bots = b.bots;
    return sameMainFields(a, b);
}

QList<const QString *> textsOf(const StatusReply &r) {
    return {&r.name,    &r.map,         &r.folder,       &r.game,    &r.version, &r.reportedAddress,
            &r.modLink, &r.modDownload, &r.sourceTvName, &r.keywords};
}

bool textsWithinCap(const StatusReply &r) {
    for (const QString *text : textsOf(r)) {
        if (text->size() > ReplyText::kMaxLength)
            return false;
    }
    return true;
}

bool textsWithoutControls(const StatusReply &r) {
    for (const QString *text : textsOf(r)) {
        if (hasControl(*text))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // Read straight from libFuzzer's buffer, which ends exactly at `size`:
    // AddressSanitizer then stops any read past the datagram.
    const QByteArrayView packet(reinterpret_cast<const char *>(data), qsizetype(size));
    const StatusReply reply = StatusPackets::parseReply(packet);

    using Kind = StatusReply::Kind;
    require((reply.kind == Kind::Rejected) == (reply.fault != StatusReply::Fault::None),
            "a packet is rejected exactly when a fault is named");
    require(textsWithinCap(reply), "no text is longer than the cap");
    require(textsWithoutControls(reply), "no text holds a control character");
    require(reply.players >= 0 && reply.players <= 255 && reply.maxPlayers >= 0 &&
                reply.maxPlayers <= 255 && reply.bots >= 0 && reply.bots <= 255 &&
                reply.protocol >= 0 && reply.protocol <= 255,
            "counts and the protocol are single bytes");

    const bool single = size >= 5 && std::memcmp(data, "\xFF\xFF\xFF\xFF", 4) == 0;
    if (size >= 4 && std::memcmp(data, "\xFE\xFF\xFF\xFF", 4) == 0)
        require(reply.fault == StatusReply::Fault::SplitPacket, "a split packet is refused");
    if (reply.kind != Kind::Rejected)
        require(single, "only a single-packet header is read");

    switch (reply.kind) {
    case Kind::Rejected:
        if (reply.fault == StatusReply::Fault::UnknownType)
            require(single && data[4] != 'I' && data[4] != 'm' && data[4] != 'A' &&
                        !packet.startsWith(kInfoStringHead),
                    "only other types are unknown");
        if (reply.fault == StatusReply::Fault::TooManyKeys) {
            require(packet.startsWith(kInfoStringHead), "only an info string has keys");
            const qsizetype zero = packet.indexOf('\0', kInfoStringHead.size());
            require(zero > 0 && packet.sliced(kInfoStringHead.size(), zero - kInfoStringHead.size())
                                        .count('\\') > 2 * StatusPackets::kMaxInfoKeys - 1,
                    "a string with too many keys has more backslashes than the keys allowed");
        }
        break;
    case Kind::Challenge: {
        require(data[4] == 'A' && size >= 9, "a challenge has its four bytes");
        require(reply.challenge == littleEndian32(packet.sliced(5, 4)),
                "the challenge is the four bytes after the type");
        const QByteArray request = StatusPackets::infoRequest(reply.challenge);
        require(request.size() == 29 && request.right(4) == packet.sliced(5, 4),
                "the request sends the challenge's bytes back as they came");
        break;
    }
    case Kind::Info: {
        require(data[4] == 'I', "an 'I' reply starts with 'I'");
        TextFinder texts(packet);
        require(texts.find(reply.name) && texts.find(reply.map) && texts.find(reply.folder) &&
                    texts.find(reply.game) && texts.find(reply.version),
                "the texts of an 'I' reply stand in the packet in order");
        if (reply.sourceTvPort)
            require(texts.find(reply.sourceTvName), "the SourceTV name follows");
        if (!reply.keywords.isEmpty())
            require(texts.find(reply.keywords), "the keywords follow");
        require(reply.reportedAddress.isEmpty() && !reply.isMod, "an 'I' reply has no 'm' fields");
        break;
    }
    case Kind::OldInfo: {
        require(data[4] == 'm', "an 'm' reply starts with 'm'");
        TextFinder texts(packet);
        require(texts.find(reply.reportedAddress) && texts.find(reply.name) &&
                    texts.find(reply.map) && texts.find(reply.folder) && texts.find(reply.game),
                "the texts of an 'm' reply stand in the packet in order");
        if (reply.isMod)
            require(texts.find(reply.modLink) && texts.find(reply.modDownload),
                    "the mod's texts follow");
        require(reply.version.isEmpty() && !reply.gamePort && reply.keywords.isEmpty(),
                "an 'm' reply has no 'I' fields");
        break;
    }
    case Kind::InfoString: {
        require(packet.startsWith(kInfoStringHead), "an info string follows its word");
        const qsizetype zero = packet.indexOf('\0', kInfoStringHead.size());
        require(zero >= 0, "an info string ends with its zero byte");
        const QByteArrayView info =
            packet.sliced(kInfoStringHead.size(), zero - kInfoStringHead.size());
        require(info.count('\\') <= 2 * StatusPackets::kMaxInfoKeys + 1,
                "no more keys are read than allowed");
        for (const QString *text :
             {&reply.name, &reply.map, &reply.folder, &reply.game, &reply.reportedAddress})
            require(isInfoValue(info, *text), "every text of an info string is one of its values");
        require(reply.version.isEmpty() && !reply.isMod && !reply.gamePort && reply.appId == 0,
                "an info string has neither 'I' nor 'm' fields");
        break;
    }
    }

    // Bytes after a whole reply change none of its fields; only the extra
    // data of an 'I' reply may come from them.
    if (reply.kind != Kind::Rejected ||
        (reply.fault != StatusReply::Fault::CutShort && size >= 5)) {
        std::vector<char> longer(data, data + size);
        longer.push_back(char(size * 31));
        longer.push_back('\0');
        const StatusReply again =
            StatusPackets::parseReply(QByteArrayView(longer.data(), qsizetype(longer.size())));
        if (reply.kind == Kind::OldInfo && !reply.vac) {
            // An 'm' reply over after its mod fields: the two bytes are its
            // VAC and bots, and nothing else changes.
            require(again.vac.has_value() && sameFieldsButVacAndBots(reply, again),
                    "two bytes after a short 'm' reply are its VAC and bots");
        } else {
            require(sameMainFields(reply, again), "trailing bytes change no field of a reply");
        }
    }
    return 0;
}
