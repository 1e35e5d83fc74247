// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <utility>

// The stand-in program of the Join tests (tests/tools/joinstandin.cpp) in a
// folder of the test's own: copies of it under the names a test needs, and
// what each run of them recorded. No game and no Wine ever run.
class JoinStandIn {
public:
    struct Run {
        QString program;
        QStringList arguments;
        QString folder;
        QJsonObject environment;

        bool has(const QString &name) const { return environment.contains(name); }
        QString value(const QString &name) const { return environment.value(name).toString(); }
    };

    JoinStandIn() { QDir(m_dir.path()).mkdir(QStringLiteral("bin")); }
    JoinStandIn(const JoinStandIn &) = delete;
    JoinStandIn &operator=(const JoinStandIn &) = delete;
    // A copy that was started may still be ending, and Windows removes no
    // program while it runs: each copy is removed once it can be, so that
    // no folder of the test is left behind.
    ~JoinStandIn() {
        release();
        for (const QString &copy : std::as_const(m_copies)) {
            if (!QTest::qWaitFor([&copy] { return !QFile::exists(copy) || QFile::remove(copy); },
                                 20000))
                qWarning("the stand-in %s could not be removed", qPrintable(copy));
        }
    }

    // The folder a test puts first on the PATH; it holds only the copies
    // made with onPath().
    QString binFolder() const { return m_dir.filePath(QStringLiteral("bin")); }
    QString recordPath() const { return m_dir.filePath(QStringLiteral("runs.jsonl")); }

    // Copies started with TALLOWMERE_STANDIN_HOLD set to holdPath() stay
    // running, as a game being played, until release().
    QString holdPath() const { return m_dir.filePath(QStringLiteral("release")); }
    void release() const {
        QFile file(holdPath());
        if (!file.exists() && !file.open(QIODevice::WriteOnly))
            qWarning("cannot let the stand-in go: %s", qPrintable(file.errorString()));
    }

    // A copy of the stand-in, as a program that may be started, in `folder`
    // under `name` (with ".exe" on Windows when the name has no suffix).
    QString copyAs(const QString &folder, QString name) {
#ifdef Q_OS_WIN
        if (!name.contains(u'.'))
            name += QStringLiteral(".exe");
#endif
        const QString path = QDir(folder).filePath(name);
        QFile::remove(path);
        if (!QFile::copy(QStringLiteral(TALLOWMERE_JOINSTANDIN), path))
            qFatal("cannot copy the stand-in to %s", qPrintable(path));
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner |
                                        QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        m_copies.append(path);
        return path;
    }
    QString onPath(const QString &name) {
        return copyAs(binFolder(), name);
    }

    // `base` with the stand-in's folder first on the PATH (or, with `alone`,
    // the only folder on it) and the record file named.
    QProcessEnvironment
    environment(bool alone = false,
                QProcessEnvironment base = QProcessEnvironment::systemEnvironment()) const {
        const QString path = base.value(QStringLiteral("PATH"));
        base.insert(QStringLiteral("PATH"),
                    alone || path.isEmpty()
                        ? QDir::toNativeSeparators(binFolder())
                        : QDir::toNativeSeparators(binFolder()) + QDir::listSeparator() + path);
        base.insert(QStringLiteral("TALLOWMERE_STANDIN_RECORD"),
                    QDir::toNativeSeparators(recordPath()));
        return base;
    }

    QList<Run> runs() const {
        QFile file(recordPath());
        QList<Run> found;
        if (!file.open(QIODevice::ReadOnly))
            return found;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.isEmpty())
                continue;
            const QJsonObject object = QJsonDocument::fromJson(line).object();
            Run run;
            run.program = object.value(QStringLiteral("program")).toString();
            for (const QJsonValue &argument : object.value(QStringLiteral("arguments")).toArray())
                run.arguments.append(argument.toString());
            run.folder = object.value(QStringLiteral("folder")).toString();
            run.environment = object.value(QStringLiteral("environment")).toObject();
            found.append(run);
        }
        return found;
    }

    // Waits for the stand-in's first run and gives it. A started program may
    // take its time on a loaded machine; nothing is judged by how long.
    std::optional<Run> firstRun() const {
        if (!QTest::qWaitFor([this] { return !runs().isEmpty(); }, 60000))
            return std::nullopt;
        return runs().constFirst();
    }

    // The same folder, however it was written.
    static bool sameFolder(const QString &a, const QString &b) {
        return QFileInfo(a).canonicalFilePath() == QFileInfo(b).canonicalFilePath() &&
               !QFileInfo(a).canonicalFilePath().isEmpty();
    }

private:
    QTemporaryDir m_dir;
    QStringList m_copies;
};

// Sets variables of this process's own environment, which the program
// passes on to what it starts, for as long as the object lives.
class EnvironmentGuard {
public:
    EnvironmentGuard() = default;
    EnvironmentGuard(const EnvironmentGuard &) = delete;
    EnvironmentGuard &operator=(const EnvironmentGuard &) = delete;
    ~EnvironmentGuard() {
        for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
            if (it->second)
                qputenv(it->first.constData(), *it->second);
            else
                qunsetenv(it->first.constData());
        }
    }

    void set(const QByteArray &name, const QString &value) {
        save(name);
        qputenv(name.constData(), value.toLocal8Bit());
    }
    void unset(const QByteArray &name) {
        save(name);
        qunsetenv(name.constData());
    }
    // Every variable of `environment` that differs from this process's own.
    void take(const QProcessEnvironment &environment) {
        const QProcessEnvironment now = QProcessEnvironment::systemEnvironment();
        for (const QString &name : environment.keys()) {
            if (now.value(name) != environment.value(name) || !now.contains(name))
                set(name.toLocal8Bit(), environment.value(name));
        }
    }

private:
    void save(const QByteArray &name) {
        m_saved.append({name, qEnvironmentVariableIsSet(name.constData())
                                  ? std::optional<QByteArray>(qgetenv(name.constData()))
                                  : std::nullopt});
    }
    QList<std::pair<QByteArray, std::optional<QByteArray>>> m_saved;
};
