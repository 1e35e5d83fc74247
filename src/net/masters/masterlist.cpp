// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/masters/masterlist.h"

#include <QDir>
#include <QFile>
#include <QSet>

namespace MasterListReader {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool isDigits(QStringView text) {
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

bool isIpv4(QStringView host) {
    const QList<QStringView> parts = host.split(u'.');
    if (parts.size() != 4)
        return false;
    for (QStringView part : parts) {
        // A leading zero reads as octal to some resolvers: 010 would be 8
        // there and 10 here, so it is no address at all.
        if (!isDigits(part) || part.size() > 3 || (part.size() > 1 && part[0] == u'0') ||
            part.toInt() > 255)
            return false;
    }
    return true;
}

bool isHostName(QStringView host) {
    if (host.isEmpty() || host.size() > 253)
        return false;
    for (QStringView label : host.split(u'.')) {
        if (label.isEmpty() || label.size() > 63 || label.front() == u'-' || label.back() == u'-')
            return false;
        for (QChar c : label) {
            if (!(c.isDigit() && c.unicode() < 0x80) && !(c >= u'a' && c <= u'z') &&
                !(c >= u'A' && c <= u'Z') && c != u'-')
                return false;
        }
    }
    // All digits and dots is an address or nothing: 1.2.3 is not a name.
    for (QChar c : host) {
        if (c != u'.' && !(c >= u'0' && c <= u'9'))
            return true;
    }
    return false;
}

// Gathers the masters of one file or of the setting, each once.
class Collector {
public:
    explicit Collector(MasterList &list) : m_list(list) {}

    void add(QStringView word, const QString &origin, int line) {
        MasterAddress master;
        if (!readHostPort(word, master.host, master.port)) {
            ++m_list.badEntries;
            return;
        }
        // Names are compared as DNS compares them, without case.
        const QString key = master.host.toLower() + u':' + QString::number(master.port);
        if (m_seen.contains(key))
            return;
        m_seen.insert(key);
        master.origin = origin;
        master.line = line;
        m_list.masters.append(master);
    }

private:
    MasterList &m_list;
    QSet<QString> m_seen;
};

// Walks the words and braces of a file, line by line, and hands the words
// of the Master blocks to the collector.
class BlockWalker {
public:
    BlockWalker(Collector &collector, const QString &origin)
        : m_collector(collector), m_origin(origin) {}

    void line(QByteArrayView text, int number) {
        if (const qsizetype comment = text.indexOf("//"); comment >= 0)
            text = text.first(comment);
        qsizetype i = 0;
        while (i < text.size()) {
            const char c = text[i];
            if (isSpace(c)) {
                ++i;
            } else if (c == '{') {
                if (m_depth == 0)
                    m_inMaster = m_pendingName.compare("Master", Qt::CaseInsensitive) == 0;
                m_pendingName.clear();
                ++m_depth;
                ++i;
            } else if (c == '}') {
                // A stray closing brace at the top is the file's mistake;
                // the blocks after it are still read.
                if (m_depth > 0)
                    --m_depth;
                if (m_depth == 0)
                    m_inMaster = false;
                ++i;
            } else {
                qsizetype end = i;
                while (end < text.size() && !isSpace(text[end]) && text[end] != '{' &&
                       text[end] != '}')
                    ++end;
                word(text.sliced(i, end - i), number);
                i = end;
            }
        }
    }

    bool sawMasterBlock() const { return m_sawMaster; }

private:
    void word(QByteArrayView bytes, int number) {
        if (m_depth == 0) {
            m_pendingName = QString::fromLatin1(bytes);
            m_sawMaster = m_sawMaster || m_pendingName.compare("Master", Qt::CaseInsensitive) == 0;
        } else if (m_depth == 1 && m_inMaster) {
            m_collector.add(QString::fromLatin1(bytes), m_origin, number);
        }
        // Deeper words belong to a block inside a block, which names no
        // master of the game's.
    }

    Collector &m_collector;
    const QString &m_origin;
    QString m_pendingName;
    int m_depth = 0;
    bool m_inMaster = false;
    bool m_sawMaster = false;
};

MasterList::Problem problemOf(const MasterList &list, bool sawMasterBlock) {
    if (!list.masters.isEmpty())
        return MasterList::Problem::None;
    return sawMasterBlock ? MasterList::Problem::NoUsableLine : MasterList::Problem::NoMasterBlock;
}

} // namespace

bool readHostPort(QStringView word, QString &host, quint16 &port) {
    const qsizetype colon = word.lastIndexOf(u':');
    if (colon <= 0)
        return false;
    const QStringView hostText = word.first(colon);
    const QStringView portText = word.sliced(colon + 1);
    if (!isDigits(portText) || portText.size() > 5)
        return false;
    const int number = portText.toInt();
    if (number < 1 || number > 65535)
        return false;
    if (!isIpv4(hostText) && !isHostName(hostText))
        return false;
    host = hostText.toString();
    port = quint16(number);
    return true;
}

MasterList parse(QByteArrayView text, const QString &origin) {
    MasterList list;
    Collector collector(list);
    BlockWalker walker(collector, origin);
    // The game reads the file as words apart, and CR, LF and CR LF are all
    // white space to it: a copy saved on Linux with LF alone must read the
    // same, so every one of them ends a line here, and a comment with it.
    int number = 0;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        if (end == text.size() && start == end)
            break;
        walker.line(text.sliced(start, end - start), ++number);
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() &&
            text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    if (const MasterList::Problem problem = problemOf(list, walker.sawMasterBlock());
        problem != MasterList::Problem::None)
        list.problems.append({origin, problem, {}});
    return list;
}

MasterList readFile(const QString &path) {
    QFile file(path);
    if (!file.exists()) {
        MasterList list;
        list.problems.append({path, MasterList::Problem::Missing, {}});
        return list;
    }
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray text = file.readAll();
        if (file.error() == QFileDevice::NoError)
            return parse(text, path);
    }
    MasterList list;
    list.problems.append({path, MasterList::Problem::Unreadable, file.errorString()});
    return list;
}

MasterList readGameFolder(const QString &gameFolder) {
    const QDir valve(QDir(gameFolder).filePath(QStringLiteral("valve")));
    MasterList list = readFile(valve.filePath(kWonComm));
    if (!list.masters.isEmpty())
        return list;
    MasterList second = readFile(valve.filePath(kValveComm));
    second.problems = list.problems + second.problems;
    second.badEntries += list.badEntries;
    return second;
}

MasterList fromSetting(const QStringList &words) {
    MasterList list;
    Collector collector(list);
    for (const QString &word : words)
        collector.add(word.trimmed(), kFromSetting, 0);
    return list;
}

} // namespace MasterListReader
