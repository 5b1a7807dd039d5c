// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The user's own folders the program keeps its files under, each with "/ats-report" added
// by the caller. POSIX: the XDG base folders ($XDG_CONFIG_HOME, $XDG_DATA_HOME,
// $XDG_STATE_HOME, a relative value ignored, else ~/.config, ~/.local/share,
// ~/.local/state). Windows: %APPDATA% for the settings, which roam with the user, and
// %LOCALAPPDATA% for the demo database and the state, which belong to this computer.
namespace UserFolders {

QString settings();
QString data();
QString state();

} // namespace UserFolders
