// SPDX-License-Identifier: GPL-3.0-or-later
// The master servers "Find servers" asks, as the game's own woncomm.lst
// names them, or the Masters setting.

#include "net/masters/masterlist.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Checks MasterListReader, which gathers master server addresses from three places: the Master
// blocks of a woncomm.lst text, a game folder's valve files, and the words of the Masters setting.
// parse yields a MasterList whose masters carry host, port, the 1-based line they came from, and
// their origin. The same list counts rejected entries in badEntries and records per-file problems.
// readGameFolder falls back to valvecomm.lst only when woncomm.lst gives no masters, and reports a
// problem for each file that failed. The metatype declaration lets Problem serve as a QTest data
// column.
Q_DECLARE_METATYPE(MasterList::Problem)

namespace {

// Each master as host:port@line.
QStringList described(const MasterList &list) {
    // Gives host:port@line in list order, so one string comparison checks the values, the order
    // and the source lines together.
    QStringList lines;
    for (const MasterAddress &master : list.masters)
        lines << QStringLiteral("%1:%2@%3").arg(master.host).arg(master.port).arg(master.line);
    return lines;
}

// A woncomm.lst as the game ships it, every block but Master with services
// of its own.
const QByteArray kShipped = "// WON communications\r\n"
                            "Titan\r\n"
                            "{\r\n"
                            "\ttitan.example.net:6500\r\n"
                            "}\r\n"
                            "\r\n"
                            "Master\r\n"
                            "{\r\n"
                            "\tmaster.example.net:27010\t// the first\r\n"
                            "\t192.0.2.10:27011\r\n"
                            "}\r\n"
                            "Auth\r\n"
                            "{\r\n"
                            "\tauth.example.net:7002\r\n"
                            "}\r\n"
                            "ModServer\r\n"
                            "{\r\n"
                            "\tmods.example.net:27011\r\n"
                            "}\r\n"
                            "Secure\r\n"
                            "{\r\n"
                            "\tsecure.example.net:27012\r\n"
                            "}\r\n";

// True only if the file opened and every byte was written, so a short write fails the test setup.
bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class MasterListTest : public QObject {
    Q_OBJECT
private slots:
    void readsTheMasterBlocksAlone_data();
    void readsTheMasterBlocksAlone();
    void takesTheSecondFileOnlyWhenTheFirstGivesNone_data();
    void takesTheSecondFileOnlyWhenTheFirstGivesNone();
    void readsTheSettingsWords_data();
    void readsTheSettingsWords();
};

// Lines are numbered from 1 and counted in the raw text, blank and comment lines included. Only
// addresses inside Master blocks are kept.
void MasterListTest::readsTheMasterBlocksAlone_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("masters");
    QTest::addColumn<int>("badEntries");
    QTest::addColumn<MasterList::Problem>("problem");
    using P = MasterList::Problem;

    QTest::newRow("as shipped, CR LF, tabs, comments")
        << kShipped << QStringList{"master.example.net:27010@9", "192.0.2.10:27011@10"} << 0
        << P::None;
    QTest::newRow("LF alone, a lone CR, the brace on the name's line")
        << QByteArray("Auth {\n a.example.net:1 }\rMaster {\n  m.example.net:27010\n}\n")
        << QStringList{"m.example.net:27010@4"} << 0 << P::None;
    QTest::newRow("blocks inside other blocks are skipped, braces and all")
        << QByteArray("Titan\n{\n Inner\n {\n  deep.example.net:1\n  { x.example.net:2 }\n }\n"
                      " titan.example.net:3\n}\nMaster\n{\n m.example.net:27010\n}\n")
        << QStringList{"m.example.net:27010@12"} << 0 << P::None;
    QTest::newRow("a block inside Master names no master")
        << QByteArray("Master\n{\n Backup\n {\n  b.example.net:27010\n }\n"
                      " m.example.net:27010\n}\n")
        << QStringList{"m.example.net:27010@7"} << 1 << P::None;
    QTest::newRow("a commented brace and block name open nothing")
        << QByteArray("// Master {\nTitan\n{\n// }\n t.example.net:1\n}\n"
                      "Master // the list\n{ // opens\nm.example.net:27010//no space\n}\n")
        << QStringList{"m.example.net:27010@9"} << 0 << P::None;
    // Block names match regardless of case, and duplicates are found ignoring the host's case. The
    // first spelling and line win, and later copies are dropped without counting as bad. The same
    // host on another port is a different master.
    QTest::newRow("two Master blocks, a lower-case name, duplicates once")
        << QByteArray("master\n{\nM.Example.NET:27010\n192.0.2.1:27010\n}\n"
                      "Master\n{\nm.example.net:27010\n192.0.2.1:27011\n192.0.2.1:27010\n}\n")
        << QStringList{"M.Example.NET:27010@3", "192.0.2.1:27010@4", "192.0.2.1:27011@9"} << 0
        << P::None;
    // Twelve of the fourteen lines fail: a missing, zero, oversized or non-numeric port; a dotted
    // address with a part over 255, three parts, or a leading zero; a name with a leading dash, an
    // underscore or an empty label; an empty host. Ports 1 and 65535 are the accepted ends.
    QTest::newRow("bad entries skipped, the good ones kept")
        << QByteArray("Master\n{\n"
                      "noport.example.net\n"
                      "zero.example.net:0\n"
                      "big.example.net:65536\n"
                      "letters.example.net:27a\n"
                      "300.1.1.1:27010\n"
                      "1.2.3:27010\n"
                      "01.2.3.4:27010\n"
                      "-dash.example.net:27010\n"
                      "under_score.example.net:27010\n"
                      ":27010\n"
                      "host.example.net:\n"
                      "two..dots.net:27010\n"
                      "edge.example.net:65535\n"
                      "198.51.100.255:1\n"
                      "}\n")
        << QStringList{"edge.example.net:65535@15", "198.51.100.255:1@16"} << 12 << P::None;
    // A closing brace with nothing open is ignored and is not counted as a bad entry.
    QTest::newRow("a stray closing brace, then the block")
        << QByteArray("}\nMaster\n{\nm.example.net:27010\n}\n")
        << QStringList{"m.example.net:27010@4"} << 0 << P::None;
    QTest::newRow("no Master block") << QByteArray("Titan\n{\nt.example.net:6500\n}\n")
                                     << QStringList{} << 0 << P::NoMasterBlock;
    QTest::newRow("empty file") << QByteArray() << QStringList{} << 0 << P::NoMasterBlock;
    // A comment line is not an entry; the one bad line makes the block present but unusable, a
    // different problem from a missing block.
    QTest::newRow("a Master block with nothing usable")
        << QByteArray("Master\n{\n// none yet\nbad\n}\n") << QStringList{} << 1 << P::NoUsableLine;
    // A block still open at end of file keeps the entries read so far and reports no problem.
    QTest::newRow("a Master block never closed")
        << QByteArray("Master\n{\nm.example.net:27010") << QStringList{"m.example.net:27010@3"} << 0
        << P::None;
}

void MasterListTest::readsTheMasterBlocksAlone() {
    QFETCH(QByteArray, text);
    QFETCH(QStringList, masters);
    QFETCH(int, badEntries);
    QFETCH(MasterList::Problem, problem);

    const QString origin = QStringLiteral("/game/valve/woncomm.lst");
    // The origin string is only stamped on the results; parse does not open it.
    const MasterList list = MasterListReader::parse(text, origin);
    QCOMPARE(described(list), masters);
    QCOMPARE(list.badEntries, badEntries);
    for (const MasterAddress &master : list.masters)
        QCOMPARE(master.origin, origin);
    // A problem expects exactly one FileProblem, naming the origin, with an empty detail.
    if (problem == MasterList::Problem::None)
        QCOMPARE(list.problems.size(), 0);
    else
        QCOMPARE(list.problems, (QList<MasterList::FileProblem>{{origin, problem, {}}}));
}

// Each row sets up the two files in the game's valve folder, then names which one the masters must
// come from and the problems reported on the way.
void MasterListTest::takesTheSecondFileOnlyWhenTheFirstGivesNone_data() {
    QTest::addColumn<QByteArray>("wonComm");
    QTest::addColumn<QByteArray>("valveComm");
    // The file read from, and the problems met on the way, by file name.
    QTest::addColumn<QString>("from");
    QTest::addColumn<QStringList>("problems");

    const QByteArray second = "Master\n{\nsecond.example.net:27010\n}\n";
    const QByteArray none = "Titan\n{\nt.example.net:1\n}\n";
    // A null array: no such file; "dir" makes a folder of the name, which
    // cannot be read as a file.
    const QByteArray missing;
    const QByteArray folder = "dir";
    // When woncomm.lst gives masters, valvecomm.lst reports no problem, and every master is
    // stamped with woncomm.lst as its origin.
    QTest::newRow("the first has masters") << kShipped << second << "woncomm.lst" << QStringList{};
    QTest::newRow("the first missing")
        << missing << second << "valvecomm.lst" << QStringList{"woncomm.lst: missing"};
    QTest::newRow("the first without a Master block")
        << none << second << "valvecomm.lst" << QStringList{"woncomm.lst: no master block"};
    QTest::newRow("the first unreadable")
        << folder << second << "valvecomm.lst" << QStringList{"woncomm.lst: unreadable"};
    // With neither file giving masters, both problems are listed in reading order and there are no
    // masters.
    QTest::newRow("neither") << missing << none << QString()
                             << QStringList{"woncomm.lst: missing",
                                            "valvecomm.lst: no master block"};
}

void MasterListTest::takesTheSecondFileOnlyWhenTheFirstGivesNone() {
    QFETCH(QByteArray, wonComm);
    QFETCH(QByteArray, valveComm);
    QFETCH(QString, from);
    QFETCH(QStringList, problems);

    QTemporaryDir game;
    QVERIFY(game.isValid());
    // readGameFolder receives the game root and must look in its valve folder; the files are
    // written there.
    const QDir valve(game.filePath(QStringLiteral("valve")));
    QVERIFY(QDir().mkpath(valve.path()));
    const std::pair<QString, QByteArray> files[] = {{QStringLiteral("woncomm.lst"), wonComm},
                                                    {QStringLiteral("valvecomm.lst"), valveComm}};
    for (const auto &[name, bytes] : files) {
        // A folder under the file's name makes it exist yet fail to open as a file, which produces
        // the Unreadable case.
        if (bytes == "dir")
            QVERIFY(valve.mkdir(name));
        else if (!bytes.isNull())
            QVERIFY(writeFile(valve.filePath(name), bytes));
    }

    // Problems are reduced to "name: kind" strings so rows can list them in order. Each problem
    // path must be the full path inside the valve folder.
    const MasterList list = MasterListReader::readGameFolder(game.path());
    QStringList seen;
    for (const MasterList::FileProblem &problem : list.problems) {
        const QString name = QFileInfo(problem.path).fileName();
        QCOMPARE(problem.path, valve.filePath(name));
        switch (problem.problem) {
        case MasterList::Problem::Missing:
            seen << name + QStringLiteral(": missing");
            break;
        case MasterList::Problem::Unreadable:
            // An unreadable file must also carry a non-empty detail explaining the failure.
            QVERIFY(!problem.detail.isEmpty());
            seen << name + QStringLiteral(": unreadable");
            break;
        case MasterList::Problem::NoMasterBlock:
            seen << name + QStringLiteral(": no master block");
            break;
        // Any other problem kind is written as "other", so an unexpected kind fails the comparison
        // instead of being skipped.
        default:
            seen << name + QStringLiteral(": other");
        }
    }
    QCOMPARE(seen, problems);
    // An empty from means no file should have yielded masters.
    if (from.isEmpty()) {
        QVERIFY(list.masters.isEmpty());
        return;
    }
    QVERIFY(!list.masters.isEmpty());
    // Every master must name the one file it came from, so masters from the two files are never
    // mixed.
    for (const MasterAddress &master : list.masters)
        QCOMPARE(master.origin, valve.filePath(from));
}

void MasterListTest::readsTheSettingsWords_data() {
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QStringList>("masters");
    QTest::addColumn<int>("badEntries");

    QTest::newRow("names and addresses")
        << QStringList{"m.example.net:27010", "192.0.2.7:27011"}
        << QStringList{"m.example.net:27010@0", "192.0.2.7:27011@0"} << 0;
    // Words are trimmed before parsing. The upper-case copy is dropped as a duplicate without
    // counting as bad. The portless word, the empty word and the port over 65535 make three bad
    // entries.
    QTest::newRow("spaces around, a duplicate, bad words")
        << QStringList{" m.example.net:27010 ", "M.EXAMPLE.NET:27010", "m.example.net", "",
                       "m.example.net:70000",   "192.0.2.7:27011"}
        << QStringList{"m.example.net:27010@0", "192.0.2.7:27011@0"} << 3;
    QTest::newRow("none") << QStringList{} << QStringList{} << 0;
}

void MasterListTest::readsTheSettingsWords() {
    QFETCH(QStringList, words);
    QFETCH(QStringList, masters);
    QFETCH(int, badEntries);

    // fromSetting never reports file problems, not even for an empty list, and stamps every master
    // with kFromSetting as its origin.
    const MasterList list = MasterListReader::fromSetting(words);
    QCOMPARE(described(list), masters);
    QCOMPARE(list.badEntries, badEntries);
    QVERIFY(list.problems.isEmpty());
    for (const MasterAddress &master : list.masters)
        QCOMPARE(master.origin, QString(MasterListReader::kFromSetting));
}

// Runs the tests under a core application with no GUI.
QTEST_GUILESS_MAIN(MasterListTest)
#include "tst_masterlist.moc"
