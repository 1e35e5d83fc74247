// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/join/joinplan.h"

#include "core/favfile/gamepaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

constexpr char kWinePrefix[] = "WINEPREFIX";

// The nearest folder above `folder` (itself left out) that holds drive_c.
QString prefixAbove(const QString &folder) {
    QDir dir(folder);
    while (dir.cdUp()) {
        if (QFileInfo(dir.filePath(QStringLiteral("drive_c"))).isDir())
            return QDir::toNativeSeparators(dir.path());
        if (dir.isRoot())
            break;
    }
    return {};
}

} // namespace

QString JoinPlan::winePrefixFor(const QString &gameFolder) {
    const QString given = QDir::cleanPath(QDir(gameFolder).absolutePath());
    QString prefix = prefixAbove(given);
    if (!prefix.isEmpty())
        return prefix;
    // A game folder reached through a link to one inside a prefix.
    const QString real = QFileInfo(given).canonicalFilePath();
    if (real.isEmpty() || real == given)
        return {};
    return prefixAbove(real);
}

QStringList JoinPlan::filledIn(const QStringList &command, const QString &address,
                               const QString &port, const QString &folder) {
    const std::pair<QLatin1StringView, const QString *> placeholders[] = {
        {QLatin1StringView("{address}"), &address},
        {QLatin1StringView("{port}"), &port},
        {QLatin1StringView("{folder}"), &folder}};
    QStringList filled;
    filled.reserve(command.size());
    for (const QString &word : command) {
        QString out;
        qsizetype at = 0;
        while (at < word.size()) {
            bool replaced = false;
            for (const auto &[name, value] : placeholders) {
                if (QStringView(word).sliced(at).startsWith(name)) {
                    out += *value;
                    at += name.size();
                    replaced = true;
                    break;
                }
            }
            if (!replaced)
                out += word[at++];
        }
        filled.append(out);
    }
    return filled;
}

QString JoinPlan::findProgram(const QString &name, const QProcessEnvironment &environment,
                              const QString &folder) {
    if (name.isEmpty())
        return {};
    if (name.contains(u'/') || name.contains(QDir::separator())) {
        const QString path = QDir::cleanPath(QDir(folder).absoluteFilePath(name));
        return QFileInfo(path).isFile() ? QDir::toNativeSeparators(path) : QString();
    }
    // findExecutable searches the program's own PATH when given no folder:
    // the environment the game gets is the one that counts.
    const QStringList folders =
        environment.value(QStringLiteral("PATH")).split(QDir::listSeparator(), Qt::SkipEmptyParts);
    if (folders.isEmpty())
        return {};
    return QDir::toNativeSeparators(QStandardPaths::findExecutable(name, folders));
}

JoinPlan JoinPlan::make(const JoinRequest &request) {
    JoinPlan plan;
    const QString folder = GamePaths::dialogFolder(request.gameFolder);
    if (!QFileInfo(folder).isDir()) {
        plan.m_problem = Problem::NoGameFolder;
        plan.m_missing = folder;
        return plan;
    }
    GameStart &start = plan.m_start;
    start.workingFolder = folder;
    start.environment = request.environment;
    if (request.platform == JoinPlatform::Wine) {
        const QString prefix = winePrefixFor(folder);
        if (!prefix.isEmpty())
            start.environment.insert(QLatin1String(kWinePrefix), prefix);
    }

    if (!request.joinCommand.isEmpty()) {
        plan.m_usesJoinCommand = true;
        const QStringList command = filledIn(request.joinCommand, request.server.address,
                                             QString::number(request.server.port), folder);
        if (command.constFirst().isEmpty()) {
            plan.m_problem = Problem::EmptyCommand;
            return plan;
        }
        start.program = findProgram(command.constFirst(), start.environment, folder);
        if (start.program.isEmpty()) {
            plan.m_problem = Problem::NoCommandProgram;
            plan.m_missing = command.constFirst();
            return plan;
        }
        start.arguments = command.mid(1);
        return plan;
    }

    const QString game = GamePaths::inFolder(request.gameFolder, QLatin1String(GamePaths::kGame));
    if (!QFileInfo(game).isFile()) {
        plan.m_problem = Problem::NoGame;
        plan.m_missing = game;
        return plan;
    }
    const QStringList gameArguments = {QStringLiteral("-console"), QStringLiteral("+connect"),
                                       request.server.text()};
    if (request.platform == JoinPlatform::Windows) {
        start.program = game;
        start.arguments = gameArguments;
        return plan;
    }
    start.program = findProgram(QStringLiteral("wine"), start.environment, folder);
    if (start.program.isEmpty()) {
        plan.m_problem = Problem::NoWine;
        plan.m_missing = QStringLiteral("wine");
        return plan;
    }
    start.arguments = QStringList{game} + gameArguments;
    return plan;
}
