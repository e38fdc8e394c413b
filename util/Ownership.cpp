// SPDX-License-Identifier: MIT
#include "util/Ownership.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

bool ClosedToOthersAndOwnedBy(const QString& path, bool rootToo)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return false;
    const bool owner = info.st_uid == ::geteuid() || (rootToo && info.st_uid == 0);
    return owner && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Every folder from `folder`'s parent up to the root: someone who may write
// to one of them could rename the folder below it away and put their own in
// its place. A sticky folder (as /tmp) lets nobody rename what is not theirs.
bool AncestorsClosedToOthers(const QString& folder)
{
    QString path = QDir::cleanPath(folder);
    while (path != QStringLiteral("/")) {
        path = QFileInfo(path).absolutePath();
        struct stat info {};
        if (::stat(QFile::encodeName(path).constData(), &info) != 0) return false;
        const bool owner = info.st_uid == ::geteuid() || info.st_uid == 0;
        const bool openToOthers = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
        if (!owner || (openToOthers && (info.st_mode & S_ISVTX) == 0)) return false;
    }
    return true;
}

}  // namespace

bool OnlyUserCanChange(const QString& path) { return ClosedToOthersAndOwnedBy(path, false); }

bool IsTrustedProgram(const QString& path)
{
    const QFileInfo found(path);
    const QString real = found.canonicalFilePath();
    const QString realFolder = QFileInfo(real).absolutePath();
    return !real.isEmpty() && ClosedToOthersAndOwnedBy(found.absolutePath(), true) &&
           AncestorsClosedToOthers(found.absolutePath()) && ClosedToOthersAndOwnedBy(real, true) &&
           ClosedToOthersAndOwnedBy(realFolder, true) && AncestorsClosedToOthers(realFolder);
}
