// SPDX-License-Identifier: MIT
#include "util/FileErrors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace {

QString Reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString WithReason(const QString& text, const QString& reason)
{
    return reason.isEmpty() ? text : text + QLatin1Char('\n') + reason;
}

// Why something that is there is not a file that can be read or replaced.
QString NotARegularFile(const struct stat& info)
{
    if (S_ISDIR(info.st_mode)) return Reason(EISDIR);
    return QStringLiteral("Not a regular file");
}

// Why the file cannot be opened (or below, created), when a reason is
// found; empty otherwise.
QString WhyCannotOpen(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0) return Reason(errno);
    if (!S_ISREG(info.st_mode)) return NotARegularFile(info);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return Reason(errno);
    ::close(fd);
    return {};
}

QString WhyCannotCreate(const QString& path, qint64 needed)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) == 0 && !S_ISREG(info.st_mode))
        return NotARegularFile(info);

    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    struct stat folderInfo {};
    if (::stat(folder.constData(), &folderInfo) != 0) return Reason(errno);
    if (!S_ISDIR(folderInfo.st_mode)) return Reason(ENOTDIR);
    if (::access(folder.constData(), W_OK | X_OK) != 0) return Reason(errno);
    struct statvfs space {};
    // A file system without blocks (/proc) has no space to run out of.
    if (::statvfs(folder.constData(), &space) == 0 && space.f_blocks > 0) {
        if (space.f_flag & ST_RDONLY) return Reason(EROFS);
        const auto available = static_cast<qint64>(space.f_bavail) * qint64(space.f_frsize);
        if (available == 0 || available < needed || (space.f_files > 0 && space.f_favail == 0))
            return Reason(ENOSPC);
    }
    return {};
}

}  // namespace

QString CannotOpenFile(const QString& path)
{
    return WithReason(QStringLiteral("Cannot open file %1").arg(path), WhyCannotOpen(path));
}

QString CannotCreateFile(const QString& path, qint64 needed)
{
    return WithReason(QStringLiteral("Cannot create file %1").arg(path),
                      WhyCannotCreate(path, needed));
}
