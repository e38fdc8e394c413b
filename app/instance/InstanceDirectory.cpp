// SPDX-License-Identifier: MIT
#include "app/instance/InstanceDirectory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>

#include "util/QuilletError.h"

namespace {

bool IsOwnPrivateDirectory(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Creates `path` when missing; whether it is then a directory only this user
// can put anything in.
bool MakePrivateDirectory(const QString& path)
{
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST) return false;
    return IsOwnPrivateDirectory(path);
}

QString WithSlash(const QString& path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

}  // namespace

QString PrivateDirectory(const QString& path)
{
    if (MakePrivateDirectory(path)) return WithSlash(path);
    if (!QFileInfo::exists(path))
        throw QuilletError(QStringLiteral("Cannot create directory %1").arg(path));
    throw QuilletError(
        QStringLiteral("Refusing to use %1: it must be a directory of your own that others "
                       "cannot write to")
            .arg(path));
}

QString OwnRuntimeDirectory()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
        .filePath(QStringLiteral("quillet/runtime"));
}

QString InstanceDirectory()
{
    // A runtime directory of someone else's (su and sudo keep the variable)
    // is not ours to write in; a "quillet" folder left there by another user
    // must not keep this one from starting either.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && IsOwnPrivateDirectory(runtime) &&
        QDir(runtime) != QDir(OwnRuntimeDirectory())) {
        const QString beside = QDir(runtime).filePath(QStringLiteral("quillet"));
        if (MakePrivateDirectory(beside)) return WithSlash(beside);
    }
    // Under the user's home, where no one else can create it first.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (!QDir::isAbsolutePath(cache) || !QDir().mkpath(cache))
        throw QuilletError(QStringLiteral("Cannot create directory %1").arg(cache));
    return PrivateDirectory(QDir(cache).filePath(QStringLiteral("quillet")));
}
