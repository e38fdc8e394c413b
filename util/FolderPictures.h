// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

// The picture names of a wallpaper folder, as the folder automation chooses
// from: the names matching each mask (normally "*.jpg", "*.bmp", "*.jpeg" and
// then the other picture formats), in that order, one sorted list.
QStringList FolderPictures(const QString& folder, const QStringList& masks);

// Joins a folder text and a name with exactly one "/", whether or not the
// folder text ends with one (folders typed into the settings file often don't).
QString JoinFolder(const QString& folder, const QString& name);

// Picks one of `candidates` uniformly with a generator seeded by `seed`
// (the time in seconds). Throws QuilletError "No picture found in %s" when
// there is none.
QString PickFolderPicture(const QStringList& candidates, std::uint32_t seed, const QString& folder);
