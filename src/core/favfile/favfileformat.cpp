// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/favfile/favfileformat.h"

#include "core/text/atomicfile.h"
#include "core/text/codepage.h"
#include "core/text/linewriter.h"

namespace {

// The bytes of a text as the game can read them: it has no escape for a
// quote, and ends a value at a line end.
QByteArray forGame(const QString &text) {
    QByteArray bytes = CodePage::encode(text);
    if (bytes.contains('"') || bytes.contains('\r') || bytes.contains('\n')) {
        bytes.removeIf([](char c) { return c == '"'; });
        bytes.replace('\r', ' ').replace('\n', ' ');
    }
    return bytes;
}

// Written in pieces: a save writes a million of these lines.
void writeKey(LineWriter &out, QByteArrayView key, QByteArrayView value) {
    out.writeRaw("\t\t\"");
    out.writeRaw(key);
    out.writeRaw("\" \"");
    out.writeRaw(value);
    out.writeRaw("\"\r\n");
}

} // namespace

namespace FavFile {

bool isServerLine(QByteArrayView line) {
    return line.endsWith("server");
}

QByteArrayView cutValue(QByteArrayView line, int column) {
    const qsizetype from = column - 1;
    const qsizetype length = line.size() - 1 - from;
    if (length <= 0)
        return {};
    return line.sliced(from, length);
}

void writeServerBlock(LineWriter &out, const ServerEntry &entry, QStringView favourite,
                      QStringView hlversion) {
    // Apart from the row's texts, the flag and the version, every line of a
    // block is fixed; a save writes tens of thousands of blocks.
    static constexpr char kFixedAfterName[] = "\t\t\"map\" \"?\"\r\n"
                                              "\t\t\"game\" \"HALFLIFE\"\r\n"
                                              "\t\t\"dir\" \"VALVE\"\r\n"
                                              "\t\t\"url\" \"\"\r\n"
                                              "\t\t\"dl\" \"\"\r\n"
                                              "\t\t\"maxplayers\" \"0\"\r\n"
                                              "\t\t\"currentplayer\" \"0\"\r\n"
                                              "\t\t\"protocol\" \"1\"\r\n";
    static constexpr char kFixedAfterFavorite[] = "\t\t\"ipx\" \"0\"\r\n"
                                                  "\t\t\"mod\" \"0\"\r\n"
                                                  "\t\t\"version\" \"0\"\r\n"
                                                  "\t\t\"size\" \"0\"\r\n"
                                                  "\t\t\"svtype\" \"l\"\r\n"
                                                  "\t\t\"svos\" \"w\"\r\n"
                                                  "\t\t\"password\" \"0\"\r\n"
                                                  "\t\t\"svside\" \"1\"\r\n"
                                                  "\t\t\"cldll\" \"0\"\r\n"
                                                  "\t\t\"lan\" \"0\"\r\n"
                                                  "\t\t\"svping\" \"0.000000\"\r\n"
                                                  "\t\t\"noresponse\" \"0\"\r\n"
                                                  "\t\t\"packetloss\" \"100.000000\"\r\n"
                                                  "\t\t\"status\" \"7\"\r\n"
                                                  "\t\t\"filtered\" \"0\"\r\n"
                                                  "\t\t\"fullmax\" \"64\"\r\n";
    out.writeRaw("\tserver\r\n\t{\r\n");
    writeKey(out, "address", forGame(entry.address));
    writeKey(out, "port", forGame(entry.port));
    writeKey(out, "name", forGame(entry.name));
    out.writeRaw(QByteArrayView(kFixedAfterName, sizeof(kFixedAfterName) - 1));
    writeKey(out, "favorite", CodePage::encode(favourite));
    out.writeRaw(QByteArrayView(kFixedAfterFavorite, sizeof(kFixedAfterFavorite) - 1));
    // The version is read from the file at load, where any text may stand.
    writeKey(out, "hlversion", forGame(hlversion.toString()));
    out.writeRaw("\t}\r\n");
}

FileResult writeBlankFavourites(const QString &path) {
    return writeWholeFile(path, AtomicFile::Durability::Durable, [](LineWriter &out) {
        out.writeLine("{");
        writeServerBlock(out,
                         {QStringLiteral("255.255.255.255"), QStringLiteral("27015"),
                          QStringLiteral("This is a blank server created by The Tallowmere")},
                         u"0", kDefaultVersion);
        out.writeLine("}");
    });
}

} // namespace FavFile
