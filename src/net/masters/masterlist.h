// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The master servers "Find servers" asks: the ones the game itself names in
// its folder, or the user's own from the Masters setting, which replaces
// them when it holds any.
//
// The game reads them from `valve/woncomm.lst`, a file of named blocks:
//
//   Master
//   {
//       master.example.net:27010
//   }
//
// beside blocks for other services (Titan, Auth, ModServer, Secure), which
// name no master server and are skipped whole, nested braces and all. A
// `//` starts a comment to the end of its line. Some releases ship
// `valve/valvecomm.lst` as well, in the same form; it is read only when
// woncomm.lst gives no master at all (missing, unreadable, without a Master
// block, or with nothing usable in it), so that a game that ships both asks
// the masters it asks itself, and a release with only the newer file still
// has its masters found.
struct MasterAddress {
    // A host name or a dotted IPv4 address, as written; resolving it is the
    // window's.
    QString host;
    quint16 port = 0;
    // The file the master was read from, or kFromSetting.
    QString origin;
    // Counted from 1; 0 for the setting, whose words have no lines.
    int line = 0;

    friend bool operator==(const MasterAddress &, const MasterAddress &) = default;
};

struct MasterList {
    enum class Problem {
        None,
        Missing,
        Unreadable,
        NoMasterBlock,
        // A Master block, but no line in it a master can be read from.
        NoUsableLine,
    };
    // Why one file gave no master.
    struct FileProblem {
        QString path;
        Problem problem = Problem::None;
        // The system's reason when the file could not be read.
        QString detail;

        friend bool operator==(const FileProblem &, const FileProblem &) = default;
    };

    // Each master once, in the order it was first named.
    QList<MasterAddress> masters;
    // Every file read that gave none, in the order read; empty when the
    // masters came from the first file or the setting.
    QList<FileProblem> problems;
    // Entries inside a Master block that were skipped: no port, a port out
    // of 1..65535, a host that is neither a name nor an IPv4 address.
    int badEntries = 0;
};

namespace MasterListReader {

inline constexpr QLatin1StringView kFromSetting("setting");
inline constexpr QLatin1StringView kWonComm("woncomm.lst");
inline constexpr QLatin1StringView kValveComm("valvecomm.lst");

// The masters of the game folder `gameFolder`: its valve/woncomm.lst, or
// valve/valvecomm.lst when that gives none (see above).
MasterList readGameFolder(const QString &gameFolder);

// One such file.
MasterList readFile(const QString &path);

// The text of one such file, read as if from `origin`.
MasterList parse(QByteArrayView text, const QString &origin);

// The Masters setting's words, `host:port` each. Bad words are counted in
// badEntries and skipped, the same way as in the file.
MasterList fromSetting(const QStringList &words);

// `host:port` as the file and the setting write it: a port of 1..65535 in
// decimal, a host name of letters, digits, hyphens and dots, or a dotted
// IPv4 address. False for anything else.
bool readHostPort(QStringView word, QString &host, quint16 &port);

} // namespace MasterListReader
