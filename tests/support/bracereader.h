// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// favsvrs.dat as the game reads it, written apart from the program's own
// reader so that a test does not check the loader with the loader: the file
// is read by matching braces, whatever the TABs before them, and the servers
// are the blocks one level inside the list. Used by the tests and the fuzz
// target to tell whether the game sees the favourites of a saved file.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <algorithm>

namespace BraceReader {

struct Server {
    QByteArray address;
    QByteArray port;
    QByteArray name;
    QByteArray favorite;
    bool isFavourite() const { return favorite == "1"; }
};

struct Reading {
    // The file's first line opens the list; without it the game reads none.
    bool opened = false;
    // A line closed the list; what follows it is not read.
    bool closed = false;
    QList<Server> servers;

    QList<Server> favourites() const {
        QList<Server> found;
        for (const Server &s : servers) {
            if (s.isFavourite())
                found.append(s);
        }
        return found;
    }
};

namespace Detail {

inline QList<QByteArray> lines(QByteArrayView bytes) {
    QList<QByteArray> found;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r')
            continue;
        found.append(bytes.sliced(start, i - start).toByteArray());
        if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        found.append(bytes.sliced(start).toByteArray());
    return found;
}

inline QByteArray trimmedStart(const QByteArray &line) {
    qsizetype i = 0;
    while (i < line.size() && (line[i] == '\t' || line[i] == ' '))
        ++i;
    return line.mid(i);
}

// The quoted texts of a line, in order; a quote opens a text that the next
// quote ends.
inline QList<QByteArray> quoted(const QByteArray &line) {
    QList<QByteArray> texts;
    qsizetype at = line.indexOf('"');
    while (at >= 0) {
        const qsizetype end = line.indexOf('"', at + 1);
        if (end < 0)
            break;
        texts.append(line.mid(at + 1, end - at - 1));
        at = line.indexOf('"', end + 1);
    }
    return texts;
}

inline bool opensAText(QByteArrayView part) {
    return std::count(part.begin(), part.end(), '"') % 2 != 0;
}

} // namespace Detail

// A quoted text runs to the next quote, across line ends, as the game's
// tokenizer reads it: a line with an unclosed quote makes the lines after it
// part of that text, and once a later quote closes it, the quotes that
// follow pair up out of step. Lines read inside a text, or out of step, are
// neither braces nor keys.
inline Reading read(QByteArrayView bytes) {
    Reading reading;
    const QList<QByteArray> lines = Detail::lines(bytes);
    if (lines.isEmpty() || Detail::trimmedStart(lines[0]) != "{")
        return reading;
    reading.opened = true;
    int depth = 1;
    // The level of the server line whose block is being read, 0 for none.
    int serverLevel = 0;
    Server server;
    bool inText = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        if (inText) {
            const qsizetype close = line.indexOf('"');
            if (close >= 0)
                inText = Detail::opensAText(QByteArrayView(line).sliced(close + 1));
            continue;
        }
        inText = Detail::opensAText(line);
        const QByteArray bare = Detail::trimmedStart(line);
        if (serverLevel == 0 && line.endsWith("server") && i + 1 < lines.size() &&
            Detail::trimmedStart(lines[i + 1]).startsWith('{')) {
            // The "{" after a server line opens its block, even on a damaged
            // line that holds more. A server line followed by anything else
            // opens nothing, and a "}" after it closes the level around it.
            // Only the blocks one level inside the list are servers of the
            // list; others are matched for their braces alone.
            ++i;
            inText = Detail::opensAText(lines[i]);
            serverLevel = depth;
            ++depth;
            server = Server();
            continue;
        }
        if (bare == "{") {
            ++depth;
        } else if (bare == "}") {
            --depth;
            if (serverLevel > 0 && depth == serverLevel) {
                if (serverLevel == 1)
                    reading.servers.append(server);
                serverLevel = 0;
            } else if (depth == 0) {
                reading.closed = true;
                break;
            }
        } else if (serverLevel == 1 && depth == 2) {
            const QList<QByteArray> texts = Detail::quoted(line);
            if (texts.size() < 2)
                continue;
            if (texts[0] == "address")
                server.address = texts[1];
            else if (texts[0] == "port")
                server.port = texts[1];
            else if (texts[0] == "name")
                server.name = texts[1];
            else if (texts[0] == "favorite")
                server.favorite = texts[1];
        }
    }
    return reading;
}

} // namespace BraceReader
