// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

// The program file's full path, from the kernel's view of this process (never
// the current directory or argv[0]).
QString ProgramFilePath();

// The directory that holds the note, the settings and the output picture,
// ending with "/". For an installed program (one with the install's marker
// file at its place relative to the program directory), for a program
// directory the user cannot write to, and for one that is not theirs alone (a
// folder others can write to), it is the per-user directory
// $XDG_CONFIG_HOME/quillet/ (default ~/.config/quillet/), created on demand;
// otherwise (a build tree, a copied folder) the program file's directory.
QString GetAppPath();

// The same decision for a given program directory, so tests can drive it.
QString AppPathFor(const QString& programDirectory);

// The settings file that belongs to a program file: its name with the
// extension replaced by ".INI" (appended when it has none), in `appPath`.
QString SettingsPathFor(const QString& appPath, const QString& programFile);

// Appends the names (no directory) of the entries matching `pattern`
// ("/some/dir/*.jpg"), directories left out, then sorts the whole list without
// regard to letter case under the user's locale.
void FindFilesToList(const QString& pattern, QStringList& list);
