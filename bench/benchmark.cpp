// Speed and memory of The Tallowmere on the largest inputs it accepts, each
// figure beside a reference measured in the same run on the same machine.
//
// Run through scripts/benchmark.sh; prints one table. Inputs are generated
// here from a fixed seed. Start-up and memory are measured in fresh child
// processes (this program started again with a mode argument).

#include "app/globaliserer.h"
#include "app/quellan.h"
#include "app/userdialogs.h"
#include "favfile/favfileformat.h"
#include "favfile/favouritesloader.h"
#include "favfile/favouritessaver.h"
#include "serverlist/finder.h"
#include "serverlist/finderwalk.h"
#include "serverlist/serverlistmodel.h"
#include "text/linewriter.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeView>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kTextLength = 32767;
constexpr quint32 kSeed = 20261212;
// Favourites in the file that start-up loads.
constexpr int kStartupFavourites = 1000;

// Answers every question with Yes and shows nothing.
class YesDialogs : public UserDialogs {
public:
    QMessageBox::StandardButton message(QWidget *, Icon, const QString &, const QString &,
                                        QMessageBox::StandardButtons buttons) override {
        return (buttons & QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    }
    bool chooseFile(QWidget *, FileRequest &) override { return false; }
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Best of `runs` timings of `work`, in seconds; `prepare` runs untimed first.
double timeIt(int runs, const std::function<void()> &work,
              const std::function<void()> &prepare = {}) {
    std::vector<double> seconds;
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
        QElapsedTimer clock;
        clock.start();
        work();
        seconds.push_back(clock.nsecsElapsed() / 1e9);
    }
    return *std::min_element(seconds.begin(), seconds.end());
}

qint64 peakResidentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

QString address(quint32 n) {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(1 + (n >> 24) % 223)
        .arg((n >> 16) & 255)
        .arg((n >> 8) & 255)
        .arg(n & 255);
}

// --- Texts for the scanner and the finder ---------------------------------

QString proseText() {
    QRandomGenerator random(kSeed);
    static const char *words[] = {"the",  "server",  "is",      "up",  "again",     "join",
                                  "us",   "at",      "tonight", "map", "crossfire", "admin",
                                  "said", "players", "ping",    "lag"};
    QString text;
    while (text.size() < kTextLength) {
        if (random.bounded(60) == 0)
            text += address(random.generate()) + QStringLiteral(":27015 ");
        text += QLatin1String(words[random.bounded(16)]) + QLatin1Char(' ');
    }
    return text.left(kTextLength);
}

// As many distinct addresses as fit, one per line.
QString denseText() {
    QRandomGenerator random(kSeed + 1);
    QString text;
    for (quint32 n = 0;; ++n) {
        const QString entry =
            address(random.generate()) + QLatin1Char(':') + QString::number(27000 + n % 1000);
        if (text.size() + entry.size() + 1 > kTextLength)
            break;
        text += entry + QLatin1Char('\n');
    }
    return text;
}

QString digitSoup() {
    QRandomGenerator random(kSeed + 2);
    static const char soup[] = "0123456789012345678901234567890123456789...::";
    QString text(kTextLength, Qt::Uninitialized);
    for (int i = 0; i < kTextLength; ++i)
        text[i] = QLatin1Char(soup[random.bounded(int(sizeof(soup) - 1))]);
    return text;
}

// Every hit in the text, found by the scanner alone: each scan goes on just
// after the last hit's colon, where the finder's walk goes on after a hit
// that is already listed. The walk's own work at each hit (FinderWalk asks
// the list and keeps the rows it found) is left out, so that the figure is
// the scanner's.
int scanAll(const QString &text) {
    AddressScanner scanner;
    int hits = 0;
    qsizetype p = 1;
    while (qsizetype hit = scanner.scanUntilHit(text, p, text.size())) {
        ++hits;
        scanner.clear();
        p = hit + 1;
    }
    return hits;
}

volatile unsigned g_sink;

// Reads every character once, one position at a time as the scanner does.
// The volatile read keeps the compiler from reading many characters at once,
// which no scan that decides at each position can do either.
void readEveryCharacter(const QString &text) {
    const volatile char16_t *data = reinterpret_cast<const char16_t *>(text.constData());
    unsigned sum = 0;
    for (qsizetype p = 0; p < text.size(); ++p)
        sum += data[p];
    g_sink = sum;
}

// --- Favourites files -----------------------------------------------------

QByteArray block(quint32 n, bool favourite) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    LineWriter out(&buffer);
    FavFile::writeServerBlock(out,
                              {address(n), QString::number(27015 + n % 100),
                               QStringLiteral("Server number %1 of the benchmark").arg(n)},
                              favourite ? u"1" : u"0", u"1.1.0.4");
    out.ok();
    return bytes;
}

void writeFavourites(const QString &path, int favourites, int others) {
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write("{\r\n");
    QByteArray chunk;
    for (int n = 0; n < favourites + others; ++n) {
        // Other servers and favourites interleaved, as the game keeps them.
        const bool favourite = n % 2 == 0 ? n / 2 < favourites : n / 2 >= others;
        chunk += block(static_cast<quint32>(n) * 2654435761u, favourite);
        if (chunk.size() > (1 << 22)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    file.write(chunk);
    file.write("}\r\n");
}

// Settings in `settingsDir` that point at `gameDir`, past the first run,
// and a game there to be found.
void prepareGameFolder(const QString &settingsDir, const QString &gameDir) {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir);
    QSettings store(QSettings::NativeFormat, QSettings::UserScope,
                    QStringLiteral("The Tallowmere"));
    store.setValue(QStringLiteral("Config/FirstRun"), QStringLiteral("0"));
    store.setValue(QStringLiteral("Config/HLPath"), QDir::toNativeSeparators(gameDir));
    store.sync();
    QFile(gameDir + QStringLiteral("/hl.exe")).open(QIODevice::WriteOnly);
}

// A game folder with an isolated settings store.
struct Folder {
    QTemporaryDir settings;
    QTemporaryDir game;
    Folder() { prepareGameFolder(settings.path(), game.path()); }
    QString file(const char *name) const { return game.filePath(QLatin1String(name)); }
};

void waitExposed(QWidget &window) {
    while (!window.windowHandle() || !window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
}

// --- Child process modes --------------------------------------------------

int childStartup(bool application, const QString &settingsDir, const QString &gameDir) {
    QElapsedTimer clock;
    clock.start();
    int argc = 1;
    char name[] = "bench";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);
    std::unique_ptr<QWidget> window;
    Globaliserer globals;
    YesDialogs dialogs;
    if (application) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir);
        auto *main = new QUELLAN(globals, dialogs);
        window.reset(main);
        main->load();
        Q_UNUSED(gameDir);
    } else {
        auto *main = new QMainWindow;
        main->menuBar()->addMenu(QStringLiteral("&File"));
        main->menuBar()->addMenu(QStringLiteral("&Edit"));
        main->menuBar()->addMenu(QStringLiteral("&Help"));
        main->resize(600, 400);
        window.reset(main);
        main->show();
    }
    waitExposed(*window);
    std::printf("%.6f %lld\n", clock.nsecsElapsed() / 1e9,
                static_cast<long long>(peakResidentKiB()));
    std::fflush(stdout);
    globals.listLoaded = 0;
    return 0;
}

struct ChildFigures {
    double seconds = 0;
    double peakMiB = 0;
};

// Medians of `runs` runs of each child mode in `modes`. The modes take
// turns, so that a machine whose speed drifts during the runs (a virtual
// machine's often does) slows them alike.
std::vector<ChildFigures> runChildren(const QList<QStringList> &modes, int runs) {
    std::vector<std::vector<double>> seconds(modes.size());
    std::vector<std::vector<double>> peaks(modes.size());
    for (int i = 0; i < runs; ++i) {
        for (qsizetype m = 0; m < modes.size(); ++m) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), modes[m]);
            child.waitForFinished(120000);
            const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
            if (parts.size() != 2) {
                std::fprintf(stderr, "child %s failed\n", qPrintable(modes[m].join(' ')));
                return std::vector<ChildFigures>(modes.size());
            }
            seconds[m].push_back(parts[0].toDouble());
            peaks[m].push_back(parts[1].toDouble() / 1024.0);
        }
    }
    std::vector<ChildFigures> figures;
    for (qsizetype m = 0; m < modes.size(); ++m)
        figures.push_back({median(seconds[m]), median(peaks[m])});
    return figures;
}

// --- The table ------------------------------------------------------------

struct Row {
    QString figure;
    QString measured;
    QString reference;
    QString ratio;
    QString goal;
    bool met;
};

std::vector<Row> g_rows;

void addRatio(const QString &figure, double value, double reference, const QString &unit,
              double limit) {
    const double ratio = value / reference;
    g_rows.push_back({figure, QString::number(value, 'f', 2) + QLatin1Char(' ') + unit,
                      QString::number(reference, 'f', 2) + QLatin1Char(' ') + unit,
                      QString::number(ratio, 'f', 2) + QLatin1Char('x'),
                      QStringLiteral("<= %1x").arg(limit), ratio <= limit});
}

void printTable() {
    std::printf("\n| Figure | Measured | Reference | Ratio | Goal | Met |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (const Row &row : g_rows) {
        std::printf("| %s | %s | %s | %s | %s | %s |\n", qPrintable(row.figure),
                    qPrintable(row.measured), qPrintable(row.reference), qPrintable(row.ratio),
                    qPrintable(row.goal), row.met ? "yes" : "NO");
    }
    std::printf("\nMachine: %s, %s, %d cores, Qt %s, platform %s\n",
                qPrintable(QSysInfo::prettyProductName()),
                qPrintable(QSysInfo::currentCpuArchitecture()), QThread::idealThreadCount(),
                qVersion(), qPrintable(QGuiApplication::platformName()));
}

void benchScanner() {
    const std::pair<const char *, QString> texts[] = {
        {"prose with a few addresses", proseText()},
        {"dense list of addresses", denseText()},
        {"digit soup", digitSoup()},
    };
    for (const auto &[name, text] : texts) {
        const int runs = 200;
        const double reference =
            timeIt(runs, [&] { readEveryCharacter(text); }) / text.size() * 1e9;
        const double scanner = timeIt(runs, [&] { g_sink = scanAll(text); }) / text.size() * 1e9;
        addRatio(QStringLiteral("Scanner, %1 (ns per character)").arg(QLatin1String(name)), scanner,
                 reference, QStringLiteral("ns"), 3.0);
    }
}

void benchFinder() {
    const QString text = denseText();
    const double scannerAlone = timeIt(20, [&] { g_sink = scanAll(text); });
    ServerEntries others;
    QRandomGenerator random(kSeed + 3);
    for (int n = 0; n < 30000; ++n)
        others.append({address(random.generate()), QStringLiteral("1"), QStringLiteral("other")});
    // The rows the finder adds to an empty list.
    ServerEntries all;
    for (FinderWalk walk(text, {}); !walk.isFinished();) {
        if (const std::optional<AddressScanner::Hit> hit = walk.walkStretch())
            all.append({hit->address, hit->port, QStringLiteral("x")});
    }

    const std::pair<const char *, ServerEntries> cases[] = {
        {"(a) into an empty list", {}},
        {"(b) into a list of 30,000 other rows", others},
        {"(c) into a list that holds them all", all},
    };
    for (const auto &[name, rows] : cases) {
        Folder folder;
        Globaliserer globals;
        YesDialogs dialogs;
        QUELLAN window(globals, dialogs);
        globals.undoPath = folder.file("undofile.fud");
        window.show();
        waitExposed(window);
        int added = 0;
        const double seconds = timeIt(
            3,
            [&] {
                window.finder()->run();
                added = window.model()->entryCount() - static_cast<int>(rows.size());
            },
            [&] {
                window.model()->replaceEntries(rows);
                window.tbox()->setPlainText(text);
            });
        g_rows.push_back(
            {QStringLiteral("Finder %1, %2 rows added (s)").arg(QLatin1String(name)).arg(added),
             QString::number(seconds, 'f', 3) + QStringLiteral(" s"),
             QString::number(scannerAlone * 1e3, 'f', 3) + QStringLiteral(" ms scanner alone"),
             QString::number(seconds / scannerAlone, 'f', 0) + QLatin1Char('x'),
             QStringLiteral("< 0.5 s"), seconds < 0.5});
    }
}

void benchLoadAndSave() {
    Folder folder;
    writeFavourites(folder.file("favsvrs.dat"), 30000, 30000);
    const QString original = folder.file("original.dat");
    QFile::copy(folder.file("favsvrs.dat"), original);
    const double sizeMiB = QFileInfo(original).size() / (1024.0 * 1024.0);

    const double copy = timeIt(
        5, [&] { QFile::copy(original, folder.file("copy.dat")); },
        [&] { QFile::remove(folder.file("copy.dat")); });

    Globaliserer globals;
    YesDialogs dialogs;
    QUELLAN window(globals, dialogs);
    window.show();
    waitExposed(window);
    const double load = timeIt(
        3,
        [&] {
            openit(window);
            window.favs()->repaint();
            QCoreApplication::processEvents();
        },
        [&] {
            window.model()->clearEntries();
            QFile::remove(folder.file("favsvrs.dat"));
            QFile::copy(original, folder.file("favsvrs.dat"));
        });
    addRatio(QStringLiteral("Loading favsvrs.dat of 30,000 favourites and 30,000 others, "
                            "%1 MB (s; reference: one QFile::copy)")
                 .arg(sizeMiB, 0, 'f', 0),
             load, copy, QStringLiteral("s"), 5.0);

    const double save = timeIt(
        3, [&] { closeFavourites(window, globals.gameFiles); },
        [&] {
            QFile::remove(folder.file("favsvrs.dat"));
            QFile::copy(original, folder.file("favsvrs.dat"));
            window.model()->clearEntries();
            openit(window);
        });
    addRatio(QStringLiteral("Saving that list on exit, Yes (s; reference: the same copy)"), save,
             copy, QStringLiteral("s"), 3.0);
    globals.listLoaded = 0;
}

void benchStartupAndMemory() {
    Folder small;
    writeFavourites(small.file("favsvrs.dat"), kStartupFavourites, 0);
    const std::vector<ChildFigures> started =
        runChildren({{QStringLiteral("--child-bare")},
                     {QStringLiteral("--child-app"), small.settings.path(), small.game.path()}},
                    15);
    const ChildFigures &bare = started[0];
    const ChildFigures &app = started[1];
    addRatio(QStringLiteral("Start-up with 1,000 favourites to the window shown (ms; reference: "
                            "a bare QMainWindow with a menu bar)"),
             app.seconds * 1000, bare.seconds * 1000, QStringLiteral("ms"), 1.3);

    Folder large;
    writeFavourites(large.file("favsvrs.dat"), 30000, 30000);
    const ChildFigures loaded = runChildren(
        {{QStringLiteral("--child-app"), large.settings.path(), large.game.path()}}, 3)[0];
    const double extra = loaded.peakMiB - bare.peakMiB;
    g_rows.push_back({QStringLiteral("Peak memory after loading 30,000 favourites (MiB)"),
                      QString::number(loaded.peakMiB, 'f', 1) + QStringLiteral(" MiB"),
                      QString::number(bare.peakMiB, 'f', 1) + QStringLiteral(" MiB bare window"),
                      QStringLiteral("+%1 MiB").arg(extra, 0, 'f', 1), QStringLiteral("<= +40 MiB"),
                      extra <= 40});
}

// A lasting settings store and game folder with 1,000 favourites, for
// profiling the start-up child by hand:
//   tallowmere_bench --profile-folder DIR
//   tallowmere_bench --child-app DIR/settings DIR/game
int makeProfileFolder(const QString &dir) {
    const QString settings = dir + QStringLiteral("/settings");
    const QString game = dir + QStringLiteral("/game");
    if (!QDir().mkpath(settings) || !QDir().mkpath(game))
        return 1;
    prepareGameFolder(settings, game);
    writeFavourites(game + QStringLiteral("/favsvrs.dat"), kStartupFavourites, 0);
    return 0;
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc >= 3 && qstrcmp(argv[1], "--profile-folder") == 0)
        return makeProfileFolder(QString::fromLocal8Bit(argv[2]));
    if (argc >= 2 && qstrcmp(argv[1], "--child-bare") == 0)
        return childStartup(false, {}, {});
    if (argc >= 4 && qstrcmp(argv[1], "--child-app") == 0)
        return childStartup(true, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));

    QApplication app(argc, argv);
    std::printf("Measuring...\n");
    benchScanner();
    benchFinder();
    benchLoadAndSave();
    benchStartupAndMemory();
    printTable();
    return 0;
}
