// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/join/joinserver.h"

#include "core/join/joinplan.h"
#include "core/settings/settingskeys.h"
#include "core/settings/settingsstore.h"
#include "ui/common/userdialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

namespace {

// The texts' context for translators: Join has no class of its own.
class JoinServerTexts {
    Q_DECLARE_TR_FUNCTIONS(JoinServer)
};

// Where a user sets JoinCommand.
QString settingsPlace() {
    const QString store = QDir::toNativeSeparators(SettingsStore::openBackend()->fileName());
#ifdef Q_OS_WIN
    return JoinServerTexts::tr(
               "the value JoinCommand (a multi-string value) of the registry key\n%1\\Config")
        .arg(store);
#else
    return JoinServerTexts::tr("the line JoinCommand in the section [Config] of\n%1").arg(store);
#endif
}

QString problemText(const JoinPlan &plan) {
    const QString missing = QDir::toNativeSeparators(plan.missing());
    switch (plan.problem()) {
    case JoinPlan::Problem::None:
        break;
    case JoinPlan::Problem::NoGameFolder:
        return JoinServerTexts::tr(
                   "Half-Life could not be started: the game folder is not there.") +
               QStringLiteral("\n\n") + missing + QStringLiteral("\n\n") +
               JoinServerTexts::tr("Choose the game folder in File > Preferences.");
    case JoinPlan::Problem::NoGame:
        return JoinServerTexts::tr(
                   "Half-Life could not be started: hl.exe is not in the game folder.") +
               QStringLiteral("\n\n") + missing;
    case JoinPlan::Problem::NoWine:
        return JoinServerTexts::tr("Half-Life could not be started: Wine was not found.") +
               QStringLiteral("\n\n") +
               JoinServerTexts::tr(
                   "The game is a Windows program, and on this system it runs through Wine, but "
                   "no program called \"wine\" is on the path.") +
               QStringLiteral("\n\n") +
               JoinServerTexts::tr(
                   "Install Wine (on Debian or Ubuntu: sudo apt install wine), or set a join "
                   "command of your own in %1\n\nfor example:\n%2")
                   .arg(settingsPlace(),
                        QStringLiteral("JoinCommand=/opt/wine-stable/bin/wine, {folder}/hl.exe, "
                                       "-console, +connect, {address}:{port}"));
    case JoinPlan::Problem::EmptyCommand:
        return JoinServerTexts::tr(
                   "The join command could not be started: its first word, the program, is "
                   "empty.") +
               QStringLiteral("\n\n") + JoinServerTexts::tr("It is %1").arg(settingsPlace());
    case JoinPlan::Problem::NoCommandProgram:
        return JoinServerTexts::tr(
                   "The join command could not be started: its program was not found.") +
               QStringLiteral("\n\n") + missing + QStringLiteral("\n\n") +
               JoinServerTexts::tr("The command is %1").arg(settingsPlace());
    }
    return {};
}

} // namespace

namespace JoinServer {

QString whyNot(const ServerEntries &selected) {
    if (selected.size() != 1)
        return JoinServerTexts::tr("Select one server to join.");
    const ServerEntry &row = selected.constFirst();
    JoinAddress::Refusal refusal = JoinAddress::Refusal::NotIPv4;
    if (JoinAddress::parse(row.address, row.port, &refusal))
        return {};
    switch (refusal) {
    case JoinAddress::Refusal::NotIPv4:
        return JoinServerTexts::tr(
            "Only a server with a plain IPv4 address, four numbers from 0 to 255 such as "
            "192.0.2.10, can be joined.");
    case JoinAddress::Refusal::NotOneServer:
        return JoinServerTexts::tr(
            "This address belongs to no single server (0.x.x.x, multicast or broadcast), "
            "so it cannot be joined.");
    case JoinAddress::Refusal::BadPort:
        return JoinServerTexts::tr(
            "Only a server whose port is a number from 1 to 65535 can be joined.");
    }
    return {};
}

QString tooltip(const QString &key) {
    return JoinServerTexts::tr("Starts Half-Life connected to the selected server (%1).").arg(key);
}

bool join(const ServerEntry &row, UserDialogs &dialogs, QWidget *parent) {
    // The command is not offered for such a row; a key pressed in the
    // moment the row changed still starts nothing.
    const std::optional<JoinAddress> server = JoinAddress::parse(row.address, row.port);
    if (!server)
        return false;
    const SettingsStore settings;
    JoinRequest request;
    request.gameFolder = settings.readSetting(QString::fromLatin1(SettingKeys::HLPath));
    request.server = *server;
    request.joinCommand = settings.readList(QString::fromLatin1(SettingKeys::JoinCommand));
    const JoinPlan plan = JoinPlan::make(request);
    if (plan.problem() != JoinPlan::Problem::None) {
        warn(dialogs, parent, problemText(plan));
        return false;
    }
    QString why;
    if (!plan.start().startDetached(&why)) {
        warn(dialogs, parent,
             (plan.usesJoinCommand() ? JoinServerTexts::tr("The join command could not be started.")
                                     : JoinServerTexts::tr("Half-Life could not be started.")) +
                 QStringLiteral("\n\n") + QDir::toNativeSeparators(plan.start().program) +
                 QStringLiteral("\n") + why);
        return false;
    }
    return true;
}

} // namespace JoinServer
