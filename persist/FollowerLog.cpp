// SPDX-License-Identifier: MIT
#include "persist/FollowerLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>

#include "util/QuilletError.h"

namespace {

// Appends dated lines to a small log and reads the last one back to tell whether the latest redraw
// failed. Both kinds of line go through append, which makes the folder, moves a large file aside,
// then opens and writes. The object holds nothing but the path, so the text of FailedMark is what
// links the two sides: lastFailure looks for the words that failed wrote.
const QString FailedMark = QStringLiteral("The wallpaper could not be redrawn: ");
const QString RecoveredMark = QStringLiteral("The wallpaper was redrawn.");

QString UserCacheHome()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    // The base directory specification ignores a relative XDG_CACHE_HOME.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        return QDir::homePath() + QStringLiteral("/.cache");
    return QDir::cleanPath(base);
}

// Only a regular file of ours is appended to, never through a link.
int OpenForAppending(const QString& path)
{
    // O_NOFOLLOW refuses a link as the last path component, and O_NONBLOCK keeps the open from
    // waiting on a pipe that has no reader.
    const int fd =
        ::open(QFile::encodeName(path).constData(),
               O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) return fd;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

FollowerLog::FollowerLog() : FollowerLog(UserCacheHome() + QStringLiteral("/quillet/follower.log"))
{
}

FollowerLog::FollowerLog(const QString& path) : path_(path) {}

void FollowerLog::failed(const QDateTime& when, const QString& text) const
{
    QString oneLine = text;
    // A break kept in the text would make its tail the last line, without the mark, and
    // lastFailure would return nothing.
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    append(when, FailedMark + oneLine);
}

void FollowerLog::recovered(const QDateTime& when) const { append(when, RecoveredMark); }

void FollowerLog::append(const QDateTime& when, const QString& text) const
{
    QDir().mkpath(QFileInfo(path_).path());
    const QFileInfo existing(path_);
    // The size is checked before the write, so a file of exactly 65536 bytes still gains a line
    // and is moved at the next append.
    if (existing.isFile() && !existing.isSymLink() && existing.size() > LargestFollowerLog)
        ::rename(QFile::encodeName(path_).constData(),
                 QFile::encodeName(path_ + QStringLiteral(".1")).constData());
    const QByteArray line = (when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                             QLatin1Char(' ') + text + QLatin1Char('\n'))
                                .toUtf8();
    const int fd = OpenForAppending(path_);
    const bool written = fd >= 0 && ::write(fd, line.constData(), line.size()) == line.size();
    if (fd >= 0) ::close(fd);
    if (!written) throw QuilletError(QStringLiteral("Unable to write to %1").arg(path_));
}

QString FollowerLog::lastFailure() const
{
    const QFileInfo info(path_);
    if (!info.isFile()) return {};
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // Only the end matters; a line is far shorter than this.
    file.seek(std::max<qint64>(0, file.size() - 8192));
    // The window may open in the middle of a line or character; that spoils only its first piece,
    // while the last line decides.
    const QStringList lines =
        QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty() || !lines.last().contains(FailedMark)) return {};
    return lines.last();
}
