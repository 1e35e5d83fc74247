// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/settings/settingskeys.h"

#include <QStringView>

// Every setting of the program with its type and its default, in one table.
// The store keeps texts; these say how each text is taken, so that no two
// readers of one key can take it two ways.
namespace Setting {

// On when the stored text, taken as a number, is 1: "1" and "0" are all the
// program writes, and a hand-edited "0.6" is off wherever it is read, in
// Preferences' check box as at the key press.
struct Flag {
    const char *name;
    bool defaultValue;
};

// A text as stored, or the default for a key never written.
struct Text {
    const char *name;
    QStringView defaultValue;
};

// A number, or the default for a key never written or not holding one.
struct Number {
    const char *name;
    double defaultValue;
};

// A number rounded to a whole one, or the default.
struct WholeNumber {
    const char *name;
    int defaultValue;
};

// A list of words (see SettingsStore::readList); empty when never written.
struct List {
    const char *name;
};

inline constexpr Flag FirstRun{SettingKeys::FirstRun, true};
// No default: a key never written reads as empty text, which on Linux names
// the root; SettingsStore::stored() tells the two apart.
inline constexpr Text HLPath{SettingKeys::HLPath, u""};
inline constexpr Flag CheckforHLexe{SettingKeys::CheckforHLexe, true};
inline constexpr Flag Attemptrepair{SettingKeys::Attemptrepair, true};
// The game version written into saved favourites until the player chooses
// another.
inline constexpr Text HLVersion{SettingKeys::HLVersion, u"1.1.0.4"};
inline constexpr Flag Addonenter{SettingKeys::Addonenter, true};
// 0 normal, 1 minimized, 2 maximized.
inline constexpr WholeNumber WindowState{SettingKeys::WindowState, 0};
// The main window's outer size in twips.
inline constexpr Number Height{SettingKeys::Height, 6000};
inline constexpr Number Width{SettingKeys::Width, 9120};
inline constexpr List JoinCommand{SettingKeys::JoinCommand};
inline constexpr List Masters{SettingKeys::Masters};

} // namespace Setting
