// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include "persist/ProfileStrings.h"

// One value of a profile file, the file read for it alone.
inline QString ReadProfileString(const QString& path, const QString& section, const QString& key,
                                 const QString& fallback)
{
    return ProfileSnapshot(path).read(section, key, fallback);
}
