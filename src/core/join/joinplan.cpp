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

QStringList JoinPlan::filledIn(const QStringList &command, const JoinPlaceholders &values) {
    const std::pair<QLatin1StringView, const QString *> placeholders[] = {
        {QLatin1StringView("{address}"), &values.address},
        {QLatin1StringView("{port}"), &values.port},
        {QLatin1StringView("{folder}"), &values.folder},
        {QLatin1StringView("{game}"), &values.game},
        {QLatin1StringView("{password}"), &values.password}};
    QStringList filled;
    filled.reserve(command.size());
    // Of the last word kept: where it stood in `command`, and whether it
    // held a placeholder.
    qsizetype lastKept = -1;
    bool lastHeldOne = false;
    for (qsizetype index = 0; index < command.size(); ++index) {
        const QString &word = command.at(index);
        QString out;
        bool heldOne = false;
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
            heldOne = heldOne || replaced;
            if (!replaced)
                out += word[at++];
        }
        // The program's own word stays, empty or not: an empty one is told.
        if (index > 0 && heldOne && out.isEmpty()) {
            // The option that would have named the missing value goes with
            // it; the program's word never does.
            if (lastKept == index - 1 && lastKept > 0 && !lastHeldOne &&
                (filled.constLast().startsWith(u'-') || filled.constLast().startsWith(u'+')))
                filled.removeLast();
            continue;
        }
        filled.append(out);
        lastKept = index;
        lastHeldOne = heldOne;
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
        const QStringList command = filledIn(
            request.joinCommand,
            {request.server.address, QString::number(request.server.port), folder,
             request.mod.gameArgument(), request.password ? request.password->text() : QString()});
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
    // The game runs the + commands in order, once the mod of -game is
    // loaded: the password is set before the connect that sends it.
    QStringList gameArguments = {QStringLiteral("-console")};
    if (const QString mod = request.mod.gameArgument(); !mod.isEmpty())
        gameArguments << QStringLiteral("-game") << mod;
    if (request.password)
        gameArguments << QStringLiteral("+password") << request.password->text();
    gameArguments << QStringLiteral("+connect") << request.server.text();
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
