// SPDX-License-Identifier: GPL-3.0-or-later
// Speed and memory of The Tallowmere on the largest inputs it accepts, each
// figure beside a reference measured in the same run on the same machine.
//
// Run through scripts/benchmark.sh; prints one table. Inputs are generated
// here from a fixed seed. Start-up and memory are measured in fresh child
// processes (this program started again with a mode argument).

#include "core/favfile/favfileformat.h"
#include "net/masters/masterpackets.h"
#include "net/masters/masterquery.h"
#include "core/serverlist/finderwalk.h"
#include "core/text/linewriter.h"
#include "net/status/statusclient.h"
#include "masterreplies.h"
#include "teststatusserver.h"
#include "ui/app/quellan.h"
#include "ui/common/globaliserer.h"
#include "ui/common/userdialogs.h"
#include "ui/favfile/favouritesloader.h"
#include "ui/favfile/favouritessaver.h"
#include "ui/serverlist/finder.h"
#include "ui/serverlist/serverlistmodel.h"
#include "ui/serverlist/undobuffer.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QLocale>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QUdpSocket>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/resource.h>
#endif

namespace {

constexpr int kTextLength = 32767;
constexpr quint32 kSeed = 20261212;
// Favourites in the file that start-up loads.
constexpr int kStartupFavourites = 1000;

// Answers every question with Yes and shows nothing.
class YesDialogs : public UserDialogs {
public:
    QMessageBox::StandardButton message(QWidget *, Icon, const QString &, const QString &,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton, const Captions &) override {
        return (buttons & QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    }
    std::optional<QString> askPassword(QWidget *, const QString &, const QString &,
                                       const Refusal &) override {
        return std::nullopt;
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
    globals.favourites.finish();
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
        window.undoBuffer()->startFrom(folder.file("undofile.fud"));
        window.show();
        waitExposed(window);
        int added = 0;
        const double seconds = timeIt(
            3,
            [&] {
                window.finder()->run(window.tbox()->toPlainText());
                while (window.finder()->isRunning())
                    QCoreApplication::processEvents(QEventLoop::AllEvents);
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
            openit(globals, *window.model(), *window.undoBuffer(), dialogs, &window);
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
        3, [&] { closeFavourites(globals, window.model()->entries(), false, dialogs, &window); },
        [&] {
            QFile::remove(folder.file("favsvrs.dat"));
            QFile::copy(original, folder.file("favsvrs.dat"));
            window.model()->clearEntries();
            openit(globals, *window.model(), *window.undoBuffer(), dialogs, &window);
        });
    addRatio(QStringLiteral("Saving that list on exit, Yes (s; reference: the same copy)"), save,
             copy, QStringLiteral("s"), 3.0);
    globals.favourites.finish();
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

// --- Server status check --------------------------------------------------
//
// 1,000 servers on 127.0.0.1 answer from a child process (this program with
// --child-status-servers), so that their work is not counted as the
// client's. The client checks them from this process with its default
// pacing, beside the main window, while a timer on the window's thread
// measures how late its events come.

// What differs between the systems for the status rows: the process's CPU
// time and the number of sockets it may open.
double processCpuSeconds() {
#ifdef Q_OS_WIN
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return 0;
    const auto ticks = [](const FILETIME &time) {
        return (quint64(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    return double(ticks(kernel) + ticks(user)) / 1e7;
#else
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
#endif
}

void allowOpenFiles(int files) {
#ifndef Q_OS_WIN
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < rlim_t(files)) {
        limit.rlim_cur = std::min(rlim_t(files), limit.rlim_max);
        setrlimit(RLIMIT_NOFILE, &limit);
    }
#else
    Q_UNUSED(files);
#endif
}

const QByteArray kInfoRequest("\xFF\xFF\xFF\xFFTSource Engine Query\0", 25);
// The two questions of the old protocol that go with it at every try; the
// servers here are current ones and do not answer them.
const QByteArray kDetailsRequest("\xFF\xFF\xFF\xFF"
                                 "details\0",
                                 12);
const QByteArray kInfoStringRequest("\xFF\xFF\xFF\xFF"
                                    "infostring\0",
                                    15);

// The child: `answering` servers that answer every request and `silent`
// ones that read and drop them, each on its own socket. Prints their ports,
// a line "answering P..." and a line "silent P...", and runs until ended.
int childStatusServers(int answering, int silent) {
    allowOpenFiles(answering + silent + 64);
    int argc = 1;
    char name[] = "bench";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    // The tests' own server, answering as a current server does.
    std::vector<std::unique_ptr<TestStatusServer>> servers;
    QByteArray lines[2] = {"answering", "silent"};
    for (int i = 0; i < answering + silent; ++i) {
        const bool answers = i < answering;
        TestStatusServer::Details details;
        details.name = "Benchmark server " + QByteArray::number(i);
        servers.push_back(std::make_unique<TestStatusServer>(
            answers ? TestStatusServer::Behaviour::Info : TestStatusServer::Behaviour::Silent,
            details));
        if (!servers.back()->listen()) {
            std::fprintf(stderr, "server %d: no port on 127.0.0.1\n", i);
            return 1;
        }
        lines[answers ? 0 : 1] += ' ' + QByteArray::number(servers.back()->port());
    }
    std::printf("%s\n%s\n", lines[0].constData(), lines[1].constData());
    std::fflush(stdout);
    return app.exec();
}

// The child process, seen from the benchmark.
class StatusServers {
public:
    ~StatusServers() {
        m_child.kill();
        m_child.waitForFinished(5000);
    }

    bool start(int answering, int silent) {
        m_child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_child.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--child-status-servers"), QString::number(answering),
                       QString::number(silent)});
        QList<QByteArray> lines;
        while (lines.size() < 2 && m_child.waitForReadyRead(30000)) {
            while (m_child.canReadLine())
                lines.append(m_child.readLine().trimmed());
        }
        if (lines.size() < 2)
            return false;
        const auto ports = [](const QByteArray &line) {
            QList<quint16> list;
            for (const QByteArray &word : line.split(' ').mid(1))
                list.append(quint16(word.toUInt()));
            return list;
        };
        answeringPorts = ports(lines[0]);
        silentPorts = ports(lines[1]);
        return answeringPorts.size() == answering && silentPorts.size() == silent;
    }

    QList<quint16> answeringPorts;
    QList<quint16> silentPorts;

private:
    QProcess m_child;
};

// Ticks every few milliseconds on the thread it lives on and keeps the
// longest time a tick came after it was due: how long any event of that
// thread's windows may have waited.
class LatenessProbe {
public:
    LatenessProbe() {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longestNs = std::max(m_longestNs, m_clock.nsecsElapsed() - m_dueNs);
            ++m_ticks;
            arm();
        });
    }
    void start() {
        m_clock.start();
        m_longestNs = 0;
        m_ticks = 0;
        arm();
    }
    void stop() { m_timer.stop(); }
    double longestMs() const { return double(m_longestNs) / 1e6; }
    int ticks() const { return m_ticks; }

private:
    static constexpr int kIntervalMs = 4;
    void arm() {
        m_dueNs = m_clock.nsecsElapsed() + qint64(kIntervalMs) * 1'000'000;
        m_timer.start(kIntervalMs);
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_dueNs = 0;
    qint64 m_longestNs = 0;
    int m_ticks = 0;
};

struct CheckFigures {
    double seconds = 0;
    double cpuSeconds = 0;
    double longestWaitMs = 0;
    int wakeUps = 0;
    int answering = 0;
    int noAnswer = 0;
    int other = 0;
};

// One check of `targets`, timed. With `watch`, a probe measures meanwhile
// how late the events of the window's thread come; it wakes the thread
// every few milliseconds, so the CPU time is taken from a check without it.
CheckFigures runStatusCheck(const StatusTargets &targets, const StatusClient::Pacing &pacing,
                            bool watch) {
    CheckFigures figures;
    StatusClient client;
    client.setPacing(pacing);
    QEventLoop loop;
    QObject::connect(&client, &StatusClient::batchReady,
                     [&figures, &loop](const StatusBatch &batch) {
                         for (const ServerStatus &status : batch.statuses) {
                             if (status.state == ServerStatus::State::Answering)
                                 ++figures.answering;
                             else if (status.state == ServerStatus::State::NoAnswer)
                                 ++figures.noAnswer;
                             else
                                 ++figures.other;
                         }
                         if (batch.finished)
                             loop.quit();
                     });
    QObject::connect(&client, &StatusClient::failed, &loop, &QEventLoop::quit);
    // Bounded, should the check never end.
    QTimer::singleShot(180000, &loop, &QEventLoop::quit);

    LatenessProbe probe;
    // Counted, for the note under the table: most of the CPU time goes
    // into waking the loop at all.
    const QMetaObject::Connection counting =
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake,
                         [&figures] { ++figures.wakeUps; });
    const double cpuBefore = processCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    if (watch)
        probe.start();
    client.start(targets);
    loop.exec();
    figures.seconds = clock.nsecsElapsed() / 1e9;
    figures.cpuSeconds = processCpuSeconds() - cpuBefore;
    probe.stop();
    figures.longestWaitMs = probe.longestMs();
    QObject::disconnect(counting);
    return figures;
}

// The requests of a check sent, and its replies read, in a plain loop over
// one socket: `tries` tries to a silent server, one try and its reply for one
// that answers, each try the three requests the client sends. The CPU time
// of the socket work that no client can spare.
double bareExchangeCpuSeconds(const StatusTargets &targets, const std::vector<bool> &answers,
                              int tries) {
    QUdpSocket socket;
    socket.bind(QHostAddress(QHostAddress::LocalHost), 0);
    const QHostAddress to(QHostAddress::LocalHost);
    char reply[1500];
    const double before = processCpuSeconds();
    for (qsizetype i = 0; i < targets.size(); ++i) {
        const quint16 port = quint16(targets[i].port.toUInt());
        for (int t = 0; t < (answers[std::size_t(i)] ? 1 : tries); ++t) {
            socket.writeDatagram(kInfoRequest, to, port);
            socket.writeDatagram(kDetailsRequest, to, port);
            socket.writeDatagram(kInfoStringRequest, to, port);
        }
        if (!answers[std::size_t(i)])
            continue;
        // A server that does not answer here has gone; the check would
        // show it, and the loop need not wait for every other one too.
        if (!socket.waitForReadyRead(1000)) {
            std::fprintf(stderr, "the status servers stopped answering\n");
            break;
        }
        socket.readDatagram(reply, sizeof reply);
    }
    return processCpuSeconds() - before;
}

// Wall time against the pacing's floor, the window's longest wait and the
// CPU time per server, for one kind of check.
void addStatusRows(const QString &what, const CheckFigures &watched, const CheckFigures &unwatched,
                   double bareCpuSeconds, int expectAnswering, double floorSeconds,
                   const QString &floorText, double idleWaitMs, int servers) {
    bool right = true;
    for (const CheckFigures *figures : {&watched, &unwatched}) {
        if (figures->answering == expectAnswering &&
            figures->noAnswer == servers - expectAnswering && figures->other == 0)
            continue;
        right = false;
        std::fprintf(stderr, "status check, %s: %d answering, %d no answer, %d other\n",
                     qPrintable(what), figures->answering, figures->noAnswer, figures->other);
    }
    const double ratio = watched.seconds / floorSeconds;
    g_rows.push_back(
        {QStringLiteral("Status check of %1 loopback servers, %2 (s; reference: the pacing's "
                        "floor, %3)")
             .arg(QLocale(QLocale::English).toString(servers), what, floorText),
         QString::number(watched.seconds, 'f', 2) + QStringLiteral(" s"),
         QString::number(floorSeconds, 'f', 2) + QStringLiteral(" s"),
         QString::number(ratio, 'f', 2) + QLatin1Char('x'), QStringLiteral("<= 1.2x"),
         right && ratio <= 1.2});
    g_rows.push_back(
        {QStringLiteral("Longest wait of a main-window event during that check (ms; "
                        "reference: the same window idle)"),
         QString::number(watched.longestWaitMs, 'f', 2) + QStringLiteral(" ms"),
         QString::number(idleWaitMs, 'f', 2) + QStringLiteral(" ms"),
         QString::number(watched.longestWaitMs / idleWaitMs, 'f', 1) + QLatin1Char('x'),
         QStringLiteral("<= 20 ms"), watched.longestWaitMs <= 20});
    const double perServerMs = unwatched.cpuSeconds / servers * 1e3;
    const double barePerServerMs = bareCpuSeconds / servers * 1e3;
    g_rows.push_back({QStringLiteral("CPU time per server in that check, unwatched (ms; "
                                     "reference: its requests and replies in a plain loop)"),
                      QString::number(perServerMs, 'f', 3) + QStringLiteral(" ms"),
                      QString::number(barePerServerMs, 'f', 3) + QStringLiteral(" ms"),
                      QString::number(perServerMs / barePerServerMs, 'f', 1) + QLatin1Char('x'),
                      QStringLiteral("< 0.2 ms"), perServerMs < 0.2});
}

void benchStatusCheck() {
    constexpr int kServers = 1000;
    constexpr int kSilent = kServers / 2;
    StatusServers servers;
    if (!servers.start(kServers, kSilent)) {
        std::fprintf(stderr, "the status servers did not start\n");
        return;
    }
    Folder folder;
    Globaliserer globals;
    YesDialogs dialogs;
    QUELLAN window(globals, dialogs);
    window.undoBuffer()->startFrom(folder.file("undofile.fud"));
    window.show();
    waitExposed(window);

    // The window idle, watched: how late its events come, and what one
    // wake-up of its event loop costs.
    double idleWaitMs = 0;
    double idleWakeUpMs = 0;
    {
        LatenessProbe probe;
        QEventLoop loop;
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        const double cpuBefore = processCpuSeconds();
        probe.start();
        loop.exec();
        idleWakeUpMs = (processCpuSeconds() - cpuBefore) / probe.ticks() * 1e3;
        idleWaitMs = probe.longestMs();
    }

    // The program's own pacing.
    const StatusClient::Pacing pacing = StatusClient().pacing();
    const auto target = [](int key, quint16 port) {
        return StatusTarget{quint64(key), QStringLiteral("127.0.0.1"), QString::number(port)};
    };
    StatusTargets all;
    StatusTargets halfSilent;
    std::vector<bool> halfAnswers;
    for (int i = 0; i < kServers; ++i) {
        all.append(target(i, servers.answeringPorts[i]));
        // Every other one silent, so that answers and silences mingle.
        halfAnswers.push_back(i % 2 == 0);
        halfSilent.append(
            target(i, halfAnswers.back() ? servers.answeringPorts[i] : servers.silentPorts[i / 2]));
    }
    const double interval = pacing.sendIntervalMs / 1e3;
    const auto sends = [&pacing](int tries) {
        return QStringLiteral("%1 tries of three requests, %2 every %3 ms")
            .arg(QLocale(QLocale::English).toString(tries))
            .arg(pacing.batch)
            .arg(pacing.batch * pacing.sendIntervalMs);
    };

    const double allBare = bareExchangeCpuSeconds(all, std::vector<bool>(kServers, true), 1);
    const CheckFigures allWatched = runStatusCheck(all, pacing, true);
    const CheckFigures allUnwatched = runStatusCheck(all, pacing, false);
    addStatusRows(QStringLiteral("all answering"), allWatched, allUnwatched, allBare, kServers,
                  kServers * interval, sends(kServers), idleWaitMs, kServers);

    const int tries = (kServers - kSilent) + kSilent * pacing.tries;
    const double halfBare = bareExchangeCpuSeconds(halfSilent, halfAnswers, pacing.tries);
    const CheckFigures halfWatched = runStatusCheck(halfSilent, pacing, true);
    const CheckFigures halfUnwatched = runStatusCheck(halfSilent, pacing, false);
    addStatusRows(
        QStringLiteral("half silent"), halfWatched, halfUnwatched, halfBare, kServers - kSilent,
        tries * interval + pacing.tries * pacing.waitMs / 1e3,
        sends(tries) +
            QStringLiteral(" + %1 tries x %2 s").arg(pacing.tries).arg(pacing.waitMs / 1e3),
        idleWaitMs, kServers);

    std::printf("Status checks unwatched: %d wake-ups of the event loop with all answering, %d "
                "with half silent; one wake-up of the idle window costs %.3f ms of CPU\n",
                allUnwatched.wakeUps, halfUnwatched.wakeUps, idleWakeUpMs);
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

// --- Find servers -----------------------------------------------------------

// 20,000 addresses, the most a query keeps, read from a master's replies:
// by the reply reader alone, in datagrams of 231 entries as a master fills
// a 1,400-byte packet, and through MasterQuery, in its 16 pages of 1,250.
void benchMasterReplies() {
    constexpr int kAddresses = 20000;
    const auto pagesOf = [](int perPage) {
        MasterReplies::Setup setup;
        setup.perPage = perPage;
        setup.addresses = MasterReplies::madeUp(0, kAddresses);
        std::vector<QByteArray> pages;
        for (int page = 0; page < MasterReplies::pageCount(setup); ++page)
            pages.push_back(MasterReplies::page(setup, page));
        return pages;
    };
    const std::vector<QByteArray> small = pagesOf(231);
    const std::vector<QByteArray> large = pagesOf(kAddresses / 16);
    // Every byte of the datagrams touched once.
    const double reference = timeIt(20, [&] {
        unsigned sum = 0;
        for (const QByteArray &page : small)
            for (char c : page)
                sum += static_cast<unsigned char>(c);
        g_sink = int(sum & 1);
    });
    int read = 0;
    const double reader = timeIt(20, [&] {
        read = 0;
        for (const QByteArray &page : small)
            read += int(MasterPackets::parseReply(page).entries.size());
    });
    int found = 0;
    const double query = timeIt(20, [&] {
        MasterQuery masterQuery;
        masterQuery.start({{0x7F000001, 27010}}, {}, {}, 0);
        std::vector<MasterQuery::Outgoing> out;
        for (const QByteArray &page : large) {
            out.clear();
            masterQuery.advance(0, out);
            masterQuery.receive(0x7F000001, 27010, page, 0);
        }
        found = int(masterQuery.takeAddresses().size());
    });
    if (read != kAddresses || found != kAddresses)
        std::fprintf(stderr, "master replies: %d read, %d found of %d\n", read, found, kAddresses);
    const std::pair<QString, double> rows[] = {
        {QStringLiteral("Master replies, %1 addresses in %2 datagrams, reader (ms)")
             .arg(read)
             .arg(small.size()),
         reader},
        {QStringLiteral("Master replies, %1 addresses in %2 pages, MasterQuery (ms)")
             .arg(found)
             .arg(large.size()),
         query},
    };
    for (const auto &[figure, seconds] : rows) {
        g_rows.push_back(
            {figure, QString::number(seconds * 1e3, 'f', 2) + QStringLiteral(" ms"),
             QString::number(reference * 1e3, 'f', 3) + QStringLiteral(" ms bytes read once"),
             QString::number(seconds / reference, 'f', 0) + QLatin1Char('x'),
             QStringLiteral("< 20 ms"), seconds < 0.020});
    }
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc >= 3 && qstrcmp(argv[1], "--profile-folder") == 0)
        return makeProfileFolder(QString::fromLocal8Bit(argv[2]));
    if (argc >= 2 && qstrcmp(argv[1], "--child-bare") == 0)
        return childStartup(false, {}, {});
    if (argc >= 4 && qstrcmp(argv[1], "--child-app") == 0)
        return childStartup(true, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc >= 4 && qstrcmp(argv[1], "--child-status-servers") == 0)
        return childStatusServers(std::atoi(argv[2]), std::atoi(argv[3]));

    QApplication app(argc, argv);
    std::printf("Measuring...\n");
    // The figures of Find servers alone, which need neither windows nor servers.
    if (argc >= 2 && qstrcmp(argv[1], "--masters") == 0) {
        benchMasterReplies();
        printTable();
        return 0;
    }
    benchScanner();
    benchFinder();
    benchLoadAndSave();
    benchStartupAndMemory();
    benchStatusCheck();
    benchMasterReplies();
    printTable();
    return 0;
}
