// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/join/joinserver.h"

#include "core/join/joinpassword.h"
#include "core/join/joinplan.h"
#include "core/settings/settings.h"
#include "core/settings/settingsstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

namespace {

// The texts' context for translators: Join has no class of its own.
class JoinServerTexts {
    // Q_DECLARE_TR_FUNCTIONS gives this class a static tr() whose translation context is
    // JoinServer, so every text in the file is looked up under that one name.
    Q_DECLARE_TR_FUNCTIONS(JoinServer)
};

// Where a user sets JoinCommand.
QString settingsPlace() {
    // Takes the settings backend's file name in the platform's own separators; on Windows the text
    // below presents it as a registry key whose Config subkey holds JoinCommand.
    const QString store = QDir::toNativeSeparators(SettingsStore::openBackend()->fileName());
#ifdef Q_OS_WIN
    return JoinServerTexts::tr(
               "the value JoinCommand (a multi-string value) of the registry key\n%1\\Config")
        .arg(store);
#else
    return JoinServerTexts::tr("the line JoinCommand in the section [Config] of\n%1").arg(store);
#endif
}

} // namespace

namespace JoinServer {

QString shownText(const QString &text) {
    // A text over 64 characters keeps its first 64 and gains "…", so at most 65 are shown: a
    // 70-character name shows 64 plus the ellipsis, while one of exactly 64 stays whole.
    constexpr qsizetype kLongest = 64;
    return text.size() > kLongest ? text.left(kLongest) + QStringLiteral("…") : text;
}

// Each problem builds its own text and returns it at once; None breaks out to the empty return
// below, as would any value the switch does not name.
QString problemText(const JoinPlan &plan) {
    // Made once, before the switch, though only the folder and program cases put it into their
    // text.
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
    // The example command is passed through arg() rather than translated, so its placeholders
    // {folder}, {address} and {port} reach the user as written.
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
    // The program's path is not shown here, since it is empty; the text only points to where the
    // command is set.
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

QString whyNot(const ServerEntries &selected) {
    // Zero rows and several rows both get this same sentence; only a single row goes on to the
    // address check.
    if (selected.size() != 1)
        return JoinServerTexts::tr("Select one server to join.");
    const ServerEntry &row = selected.constFirst();
    // Preset, so that a failed parse that leaves the refusal unset still yields the IPv4 sentence.
    JoinAddress::Refusal refusal = JoinAddress::Refusal::NotIPv4;
    // An address that parses gives empty text, which callers take to mean Join can be used.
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

QString startFailure(const JoinPlan &plan, const QString &why) {
    // The first sentence tells a configured join command apart from the built-in start; the
    // program's path follows after a blank line, and the system's reason sits on its own line.
    return (plan.usesJoinCommand() ? JoinServerTexts::tr("The join command could not be started.")
                                   : JoinServerTexts::tr("Half-Life could not be started.")) +
           QStringLiteral("\n\n") + QDir::toNativeSeparators(plan.start().program) +
           QStringLiteral("\n") + why;
}

QString steamWarning(const QString &name, int protocol) {
    // Read from the settings at each call, so a version changed in Preferences appears in the next
    // warning.
    const QString version = SettingsStore().read(Setting::HLVersion);
    return JoinServerTexts::tr("%1 speaks network protocol %2, the Steam version's; Half-Life %3 "
                               "(the pre-Steam game) cannot join it.")
        .arg(shownText(name), QString::number(protocol), version);
}

QString passwordRefusal(const QString &text) {
    // Preset to Empty, as whyNot() presets its refusal; when check() accepts the text, the empty
    // return lets the dialog take the password.
    JoinPassword::Refusal refusal = JoinPassword::Refusal::Empty;
    if (JoinPassword::check(text, &refusal))
        return {};
    switch (refusal) {
    case JoinPassword::Refusal::Empty:
        return JoinServerTexts::tr("Type the server's password.");
    case JoinPassword::Refusal::CommandSeparator:
        // Each refusal explains how the game's console or command line would misread that
        // character, rather than only forbidding it.
        return JoinServerTexts::tr(
            "The game's console would end the command at \";\" and run the rest as a command of "
            "its own, so a password with \";\" cannot be passed to the game.");
    case JoinPassword::Refusal::Quote:
        return JoinServerTexts::tr(
            "The game's console reads a double quote (\") as the start or end of a quoted word, "
            "so a password with one cannot be passed to the game.");
    case JoinPassword::Refusal::ControlCharacter:
        return JoinServerTexts::tr(
            "The game's console would end the command at a line break, a tab or another "
            "control character, so a password with one cannot be passed to the game.");
    case JoinPassword::Refusal::LeadingSign:
        return JoinServerTexts::tr(
            "The game would take a password that starts with + or - for a command or an option "
            "of its own, so it cannot be passed to the game.");
    }
    return {};
}

} // namespace JoinServer
