// SPDX-License-Identifier: MIT
#include "util/myapi.h"

#include <unistd.h>

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "QuilletBuild.h"
#include "util/Ownership.h"
#include "util/UserFolder.h"

QString ProgramFilePath()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

namespace {

QString WithSlash(QString dir)
{
    if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    return dir;
}

// An install leaves this file at a fixed place relative to its programs,
// whatever prefix it was given; a build tree or a copied folder has none.
bool IsInstalledProgramDirectory(const QString& dir)
{
    return QFileInfo::exists(dir + QLatin1String(InstalledMarkerFromProgram));
}

}  // namespace

QString AppPathFor(const QString& programDirectory)
{
    const QString dir = WithSlash(programDirectory);
    // An installed copy never keeps the user's files among its programs, also
    // where it could (root, a prefix in the home folder): an uninstall or an
    // upgrade would take them along. A folder someone else can write to would
    // let them plant links or programs among the user's files.
    if (!IsInstalledProgramDirectory(dir) && OnlyUserCanChange(dir) &&
        ::access(QFile::encodeName(dir).constData(), W_OK | X_OK) == 0)
        return dir;
    const QString perUser = UserFolder();
    MakeUserFolder(perUser);
    return perUser;
}

QString GetAppPath() { return AppPathFor(QFileInfo(ProgramFilePath()).absolutePath()); }

QString SettingsPathFor(const QString& appPath, const QString& programFile)
{
    const QString name = QFileInfo(programFile).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    return WithSlash(appPath) + stem + QStringLiteral(".INI");
}

void FindFilesToList(const QString& pattern, QStringList& list)
{
    const int slash = pattern.lastIndexOf(QLatin1Char('/'));
    const QString directory = slash >= 0 ? pattern.left(slash + 1) : QStringLiteral("./");
    const QString mask = pattern.mid(slash + 1);

    // Extensions match in any letter case: cameras write "IMG_0001.JPG".
    // Sockets, pipes and devices are left out as well as directories: opening
    // a pipe as a picture would block forever.
    QDir dir(directory);
    dir.setNameFilters({mask});
    dir.setFilter(QDir::Files | QDir::Hidden);
    dir.setSorting(QDir::Unsorted);
    list.append(dir.entryList());

    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(list.begin(), list.end(), [&collator](const QString& a, const QString& b) {
        return collator.compare(a, b) < 0;
    });
}
