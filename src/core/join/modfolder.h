// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

// The mod a server runs, as Join hands it to the game with `-game <folder>`.
// The folder's name comes from the server's own reply, so it is outside
// input: it is used only when it is a plain folder name, and then only as
// the name of a folder that is really there in the game folder, written as
// the disk writes it. Anything else never reaches the game.
//
// A plain folder name is 1 to 64 printable ASCII characters, with no path
// separator, no "..", no leading '-' or '+' (the game would read an option
// or a command), and no ';', quote or backquote (its console would read a
// second command or a quoted word).
//
// The folder is matched without regard to case: Windows does so, and so
// does Wine, which runs the game elsewhere. Community servers run renamed
// copies of their mods side by side (cstrike, cstrk13, cstrk71, ...), and a
// server's "CStrike" is the player's "cstrike".
class ModFolder {
public:
    enum class Verdict {
        // The server runs Half-Life itself (valve, in any case), or names no
        // folder: the game needs no -game.
        GamesOwn,
        // The folder is in the game folder; name() is its name there.
        Installed,
        // A plain folder name, but no folder of that name is in the game
        // folder.
        NotInstalled,
        // Not a plain folder name: never looked for, never passed on.
        NotAName,
    };

    // What `serverFolder`, as the server's reply gives it, comes to in the
    // game folder `gameFolder` (HLPath as stored).
    static ModFolder find(const QString &gameFolder, const QString &serverFolder);
    static bool isPlainName(QStringView text);

    // The game's own folder: no -game.
    ModFolder() = default;

    Verdict verdict() const { return m_verdict; }
    // For Installed the folder's name on disk; otherwise the server's text.
    const QString &name() const { return m_name; }
    // The word that follows -game: the installed folder's name, else empty.
    QString gameArgument() const { return m_verdict == Verdict::Installed ? m_name : QString(); }

private:
    ModFolder(Verdict verdict, const QString &name) : m_verdict(verdict), m_name(name) {}

    Verdict m_verdict = Verdict::GamesOwn;
    QString m_name;
};
