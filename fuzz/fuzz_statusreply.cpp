// The bytes are one datagram that came back to a status check: from a
// server, or from anyone who knows the port. What the user relies on: the
// reader never reads outside the datagram, and what it shows was in the
// datagram. A reply is either rejected, or every text it gives stands in the
// packet, in field order, each as the bytes before a zero byte, decoded as
// UTF-8 when they are valid UTF-8 and in the code page otherwise.

#include "core/status/statuspackets.h"
#include "core/text/codepage.h"
#include "fuzzsupport.h"

#include <QStringDecoder>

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

QString expectedText(QByteArrayView bytes) {
    return qtSaysValidUtf8(bytes) ? QString::fromUtf8(bytes) : CodePage::decode(bytes);
}

// Walks the packet for the texts of a reply, in their order.
class TextFinder {
public:
    explicit TextFinder(QByteArrayView packet) : m_packet(packet) {}

    // Whether `text` is the decoding of the bytes up to a zero byte, at or
    // after the last text found; a text cut at the length cap may be the
    // start of longer bytes.
    bool find(const QString &text) {
        // The same text may be had from its UTF-8 and its code-page bytes;
        // the earliest end leaves the most room for the texts after it.
        qsizetype earliest = -1;
        for (const QByteArray &bytes : {text.toUtf8(), CodePage::encode(text)}) {
            const qsizetype zero = firstEnd(text, bytes);
            if (zero >= 0 && (earliest < 0 || zero < earliest))
                earliest = zero;
        }
        if (earliest < 0)
            return false;
        m_pos = earliest + 1;
        return true;
    }

private:
    qsizetype firstEnd(const QString &text, const QByteArray &bytes) const {
        const bool cut = text.size() >= StatusPackets::kMaxTextLength - 1;
        for (qsizetype at = m_packet.indexOf(bytes, m_pos); at >= 0;
             at = m_packet.indexOf(bytes, at + 1)) {
            const qsizetype zero = m_packet.indexOf('\0', at);
            if (zero < 0)
                return -1;
            const QString whole = expectedText(m_packet.sliced(at, zero - at));
            if (whole == text || (cut && whole.size() > text.size() && whole.startsWith(text)))
                return zero;
        }
        return -1;
    }

    QByteArrayView m_packet;
    qsizetype m_pos = 5;
};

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

bool textsWithinCap(const StatusReply &r) {
    for (const QString *text : {&r.name, &r.map, &r.folder, &r.game, &r.version, &r.reportedAddress,
                                &r.modLink, &r.modDownload, &r.sourceTvName, &r.keywords}) {
        if (text->size() > StatusPackets::kMaxTextLength)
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
    require(reply.players >= 0 && reply.players <= 255 && reply.maxPlayers >= 0 &&
                reply.maxPlayers <= 255 && reply.bots >= 0 && reply.bots <= 255,
            "counts are single bytes");

    const bool single = size >= 5 && std::memcmp(data, "\xFF\xFF\xFF\xFF", 4) == 0;
    if (size >= 4 && std::memcmp(data, "\xFE\xFF\xFF\xFF", 4) == 0)
        require(reply.fault == StatusReply::Fault::SplitPacket, "a split packet is refused");
    if (reply.kind != Kind::Rejected)
        require(single, "only a single-packet header is read");

    switch (reply.kind) {
    case Kind::Rejected:
        if (reply.fault == StatusReply::Fault::UnknownType)
            require(single && data[4] != 'I' && data[4] != 'm' && data[4] != 'A',
                    "only other types are unknown");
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
        require(sameMainFields(reply, again), "trailing bytes change no field of a reply");
    }
    return 0;
}
