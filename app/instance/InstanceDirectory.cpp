#include "app/instance/InstanceDirectory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>

#include "util/QuilletError.h"

QString PrivateDirectory(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw QuilletError(QStringLiteral("Cannot create directory %1").arg(path));

    struct stat info {};
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        throw QuilletError(
            QStringLiteral("Refusing to use %1: it must be a directory of your own that others "
                           "cannot write to")
                .arg(path));
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString InstanceDirectory()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime))
        return PrivateDirectory(QDir(runtime).filePath(QStringLiteral("quillet")));
    return PrivateDirectory(QStringLiteral("/tmp/quillet-%1").arg(::geteuid()));
}
