// SPDX-License-Identifier: GPL-3.0-or-later
// Stands in for Wine, for the game itself and for a join command of the
// user's own in the Join tests, which put a copy of it first on the PATH (as
// `wine`, or under any name) or into the game folder as hl.exe. It starts
// nothing. Each run appends one line of JSON to the file named by
// TALLOWMERE_STANDIN_RECORD: the program's own path, its arguments, its
// working folder and its whole environment.
//
// With TALLOWMERE_STANDIN_FAVOURITES naming a file, it writes that file's
// bytes over favsvrs.dat in its working folder, as the game does when it
// exits: before it records its run, or, when it is held, once it is let go.
//
// With TALLOWMERE_STANDIN_HOLD naming a file, it stays running after it has
// recorded its run, as a game that is being played, until that file (or
// no longer its folder) is there.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QThread>

namespace {

bool writeFavourites(const QString &favourites) {
    if (favourites.isEmpty())
        return true;
    QFile source(favourites);
    QFile target(QDir::current().filePath(QStringLiteral("favsvrs.dat")));
    return source.open(QIODevice::ReadOnly) && target.open(QIODevice::WriteOnly) &&
           target.write(source.readAll()) == source.size() && target.flush();
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString favourites = environment.value(QStringLiteral("TALLOWMERE_STANDIN_FAVOURITES"));
    const QString hold = environment.value(QStringLiteral("TALLOWMERE_STANDIN_HOLD"));
    if (hold.isEmpty() && !writeFavourites(favourites))
        return 3;

    QJsonObject variables;
    for (const QString &name : environment.keys())
        variables.insert(name, environment.value(name));
    QJsonObject run;
    run.insert(QStringLiteral("program"), QCoreApplication::applicationFilePath());
    run.insert(QStringLiteral("arguments"),
               QJsonArray::fromStringList(QCoreApplication::arguments().mid(1)));
    run.insert(QStringLiteral("folder"), QDir::currentPath());
    run.insert(QStringLiteral("environment"), variables);

    QFile record(environment.value(QStringLiteral("TALLOWMERE_STANDIN_RECORD")));
    if (record.fileName().isEmpty() || !record.open(QIODevice::WriteOnly | QIODevice::Append))
        return 2;
    // One write per run, so that a reader never sees half a line.
    const QByteArray line = QJsonDocument(run).toJson(QJsonDocument::Compact) + '\n';
    if (record.write(line) != line.size())
        return 2;
    record.close();
    if (hold.isEmpty())
        return 0;
    // A test that ended without letting it go took its folder with it.
    const QDir holdFolder = QFileInfo(hold).dir();
    while (!QFile::exists(hold) && holdFolder.exists())
        QThread::msleep(20);
    return writeFavourites(favourites) ? 0 : 3;
}
