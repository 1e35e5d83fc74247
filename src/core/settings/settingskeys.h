// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The key names are part of every user's stored configuration: earlier runs
// wrote them exactly so, and on Linux they are case-sensitive.
namespace SettingKeys {
inline constexpr char FirstRun[] = "FirstRun";
inline constexpr char HLPath[] = "HLPath";
inline constexpr char CheckforHLexe[] = "CheckforHLexe";
inline constexpr char Attemptrepair[] = "Attemptrepair";
inline constexpr char HLVersion[] = "HLVersion";
inline constexpr char Addonenter[] = "Addonenter";
inline constexpr char WindowState[] = "WindowState";
inline constexpr char Height[] = "Height";
inline constexpr char Width[] = "Width";
// A list of words, not a text: see SettingsStore::readList.
inline constexpr char JoinCommand[] = "JoinCommand";
// host:port words: the master servers Find servers asks, in place of the
// ones the game's woncomm.lst names.
inline constexpr char Masters[] = "Masters";
} // namespace SettingKeys
