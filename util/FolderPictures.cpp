// SPDX-License-Identifier: MIT
#include "util/FolderPictures.h"

#include <random>

#include "util/QuilletError.h"
#include "util/myapi.h"

// Gathers the names matching a folder's masks into one list through FindFilesToList, then picks
// one by seed.
QString JoinFolder(const QString& folder, const QString& name)
{
    if (folder.endsWith(QLatin1Char('/'))) return folder + name;
    return folder + QLatin1Char('/') + name;
}

QStringList FolderPictures(const QString& folder, const QStringList& masks)
{
    QStringList list;
    // Each call sorts the whole list again; only names comparing equal keep mask order.
    for (const QString& mask : masks) FindFilesToList(JoinFolder(folder, mask), list);
    return list;
}

QString PickFolderPicture(const QStringList& candidates, std::uint32_t seed, const QString& folder)
{
    if (candidates.isEmpty())
        throw QuilletError(QStringLiteral("No picture found in %1").arg(folder));
    std::mt19937 generator(seed);
    // Both bounds are inclusive: three candidates give 0 to 2.
    std::uniform_int_distribution<qsizetype> pick(0, candidates.size() - 1);
    return candidates.at(pick(generator));
}
