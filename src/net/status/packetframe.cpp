// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/status/packetframe.h"

#include "net/status/fieldreader.h"

#include <QtEndian>

namespace PacketFrame {

namespace {

// Each literal holds the four header bytes and its terminating zero, and only the first
// kHeaderLength bytes are used.
constexpr char kSinglePacket[] = "\xFF\xFF\xFF\xFF";
constexpr char kSplitPacket[] = "\xFE\xFF\xFF\xFF";

} // namespace

Kind kindOf(QByteArrayView packet) {
    if (packet.size() < kHeaderLength)
        return Kind::NoFrame;
    const QByteArrayView header = packet.first(kHeaderLength);
    if (header == QByteArrayView(kSplitPacket, kHeaderLength))
        return Kind::SplitPart;
    // A bare FF FF FF FF with nothing after it is NoFrame, which lets typeOf read index 4 of every
    // Single packet.
    if (header == QByteArrayView(kSinglePacket, kHeaderLength) && packet.size() > kHeaderLength)
        return Kind::Single;
    return Kind::NoFrame;
}

// "players" gives 12 bytes: the header, seven letters and the zero byte.
QByteArray wordRequest(QByteArrayView word) {
    QByteArray request(kSinglePacket, kHeaderLength);
    request += word;
    request += '\0';
    return request;
}

QByteArray typedRequest(char type, QByteArrayView body) {
    QByteArray request(kSinglePacket, kHeaderLength);
    request += type;
    request += body;
    return request;
}

QByteArray challengedRequest(char type, std::optional<quint32> challenge) {
    QByteArray request = typedRequest(type);
    // With no challenge the four bytes are FF FF FF FF, which asks the server to hand one out.
    appendLittleEndian(request, challenge.value_or(0xFFFFFFFFu));
    return request;
}

void appendLittleEndian(QByteArray &request, quint32 value) {
    char bytes[4];
    // 0x12345678 is appended as 78 56 34 12.
    qToLittleEndian(value, bytes);
    request.append(bytes, 4);
}

std::optional<quint32> challengeOf(QByteArrayView packet) {
    // The challenge follows the type byte, so the packet needs at least nine bytes to hold it.
    FieldReader in(packet, kHeaderLength + 1);
    const auto challenge = quint32(in.littleEndian(4));
    if (!in.ok())
        return std::nullopt;
    return challenge;
}

} // namespace PacketFrame
