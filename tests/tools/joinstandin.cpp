// SPDX-License-Identifier: GPL-3.0-or-later
// Stands in for Wine, for the game itself and for a join command of the
// user's own in the Join tests, which put a copy of it first on the PATH (as
// `wine`, or under any name) or into the game folder as hl.exe. It starts
// nothing. Each run appends one line of JSON to the file named by
// TALLOWMERE_STANDIN_RECORD: the program's own path, its arguments, its
// working folder and its whole environment.
//
// With TALLOWMERE_STANDIN_FAVOURITES naming a file, it first writes that
// file's bytes over favsvrs.dat in its working folder, as the game does
// when it exits.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();

    const QString favourites = environment.value(QStringLiteral("TALLOWMERE_STANDIN_FAVOURITES"));
    if (!favourites.isEmpty()) {
        QFile source(favourites);
        QFile target(QDir::current().filePath(QStringLiteral("favsvrs.dat")));
        if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly) ||
            target.write(source.readAll()) != source.size() || !target.flush())
            return 3;
    }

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
    return record.write(line) == line.size() ? 0 : 2;
}
