#include "favfileformat.h"

#include "text/codepage.h"
#include "text/linewriter.h"

#include <QSaveFile>

namespace {

QString forGame(const QString &text) {
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            continue;
        clean += (c == QLatin1Char('\r') || c == QLatin1Char('\n')) ? QLatin1Char(' ') : c;
    }
    return clean;
}

void writeKey(LineWriter &out, const char *key, QStringView value) {
    QByteArray line("\t\t\"");
    line += key;
    line += "\" \"";
    line += CodePage::encode(value);
    line += '"';
    out.writeLine(line);
}

} // namespace

namespace FavFile {

bool isServerLine(QByteArrayView line) {
    return line.endsWith("server");
}

QByteArray cutValue(QByteArrayView line, int column) {
    const qsizetype from = column - 1;
    const qsizetype length = line.size() - 1 - from;
    if (length <= 0)
        return {};
    return line.sliced(from, length).toByteArray();
}

void writeServerBlock(LineWriter &out, const ServerEntry &entry, QStringView favourite,
                      QStringView hlversion) {
    out.writeLine("\tserver");
    out.writeLine("\t{");
    writeKey(out, "address", forGame(entry.address));
    writeKey(out, "port", forGame(entry.port));
    writeKey(out, "name", forGame(entry.name));
    writeKey(out, "map", u"?");
    writeKey(out, "game", u"HALFLIFE");
    writeKey(out, "dir", u"VALVE");
    writeKey(out, "url", u"");
    writeKey(out, "dl", u"");
    writeKey(out, "maxplayers", u"0");
    writeKey(out, "currentplayer", u"0");
    writeKey(out, "protocol", u"1");
    writeKey(out, "favorite", favourite);
    writeKey(out, "ipx", u"0");
    writeKey(out, "mod", u"0");
    writeKey(out, "version", u"0");
    writeKey(out, "size", u"0");
    writeKey(out, "svtype", u"l");
    writeKey(out, "svos", u"w");
    writeKey(out, "password", u"0");
    writeKey(out, "svside", u"1");
    writeKey(out, "cldll", u"0");
    writeKey(out, "lan", u"0");
    writeKey(out, "svping", u"0.000000");
    writeKey(out, "noresponse", u"0");
    writeKey(out, "packetloss", u"100.000000");
    writeKey(out, "status", u"7");
    writeKey(out, "filtered", u"0");
    writeKey(out, "fullmax", u"64");
    writeKey(out, "hlversion", hlversion);
    out.writeLine("\t}");
}

FileResult writeBlankFavourites(const QString &path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return FileResult::failure(path, file.errorString());
    LineWriter out(&file);
    out.writeLine("{");
    writeServerBlock(out,
                     {QStringLiteral("255.255.255.255"), QStringLiteral("27015"),
                      QStringLiteral("This is a blank server created by The Tallowmere")},
                     u"0", u"1.1.0.4");
    out.writeLine("}");
    if (!out.ok()) {
        const QString reason = out.errorString();
        file.cancelWriting();
        return FileResult::failure(path, reason);
    }
    if (!file.commit())
        return FileResult::failure(path, file.errorString());
    return FileResult::success();
}

} // namespace FavFile
