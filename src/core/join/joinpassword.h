// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

// A server's password as Join passes it to the game: `+password <text>`,
// the text one argument of its own. The game turns its command line into
// console commands, and its console ends a command at ';' or a line break
// and reads a '"' as the start of a quoted word, so such a password would
// become part of a second command; one that starts with '+' or '-' would be
// read as a command or an option of its own. Those are refused; every
// other text is passed on exactly as typed.
//
// Only a checked password can be made, so nothing unchecked ever reaches a
// command line. It lives as long as the Join that asked for it, and is
// never written anywhere.
class JoinPassword {
public:
    enum class Refusal {
        Empty,
        // ';'
        CommandSeparator,
        // '"'
        Quote,
        // A line break, a tab or any other control character.
        ControlCharacter,
        // '+' or '-' first.
        LeadingSign,
    };

    static std::optional<JoinPassword> check(const QString &text, Refusal *refusal = nullptr);

    const QString &text() const { return m_text; }

private:
    explicit JoinPassword(const QString &text) : m_text(text) {}

    QString m_text;
};
