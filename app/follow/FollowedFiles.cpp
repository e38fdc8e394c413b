// SPDX-License-Identifier: MIT
#include "app/follow/FollowedFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include "compose/ComposeWallpaper.h"
#include "persist/NoteFile.h"
#include "persist/SettingsFile.h"
#include "util/QuilletError.h"
#include "util/myapi.h"

namespace {

// Larger files are not Quillet's; reading stops there.
constexpr qint64 LargestFollowedFile = 16 * 1024 * 1024;

// The picture path is all that is read of the settings here.
constexpr int AnyPixelsPerInch = 96;

// Settles which files a follower composes from and condenses their present state into one digest,
// so that two digests can be compared to notice a change. FollowedFiles::Of fixes the paths once,
// but the picture may be named inside the settings, so currentPicture reads them anew on each
// call, and folders, paths and FilesDigest build on it. Settings and note count by their bytes,
// the picture by its stat data. Each look at a path goes through stat, which follows links, before
// anything is opened.
bool StatOf(const QString& path, struct stat& info)
{
    return ::stat(QFile::encodeName(path).constData(), &info) == 0;
}

// The file's bytes, when it is a regular file. The descriptor is checked
// again once open: something swapped in after the look is not read, and a
// pipe opened without blocking holds nothing up.
QByteArray RegularFileBytes(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return QByteArrayLiteral("unreadable");
    QByteArray bytes;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        QFile file;
        // QFile only borrows the descriptor; the close below stays the one that ends it.
        if (file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            bytes = "file " + file.read(LargestFollowedFile);
    } else {
        bytes = QByteArrayLiteral("not a regular file");
    }
    ::close(fd);
    return bytes;
}

// The "file " prefix on real contents keeps a note whose text is "none" ("file none") apart from a
// missing one ("none").
QByteArray ContentState(const QString& path)
{
    struct stat info {};
    if (!StatOf(path, info)) return QByteArrayLiteral("none");
    if (!S_ISREG(info.st_mode)) return "not a regular file " + QByteArray::number(info.st_mode);
    return RegularFileBytes(path);
}

// Device and inode reveal a picture replaced by another of the same size and time; the nanoseconds
// reveal quick rewrites.
QByteArray PictureState(const QString& path)
{
    struct stat info {};
    if (path.isEmpty() || !StatOf(path, info)) return QByteArrayLiteral("none");
    return QByteArray::number(info.st_mode) + ' ' + QByteArray::number(info.st_dev) + ' ' +
           QByteArray::number(info.st_ino) + ' ' + QByteArray::number(info.st_size) + ' ' +
           QByteArray::number(info.st_mtim.tv_sec) + '.' + QByteArray::number(info.st_mtim.tv_nsec);
}

bool IsRegularOrMissing(const QString& path)
{
    struct stat info {};
    return !StatOf(path, info) || S_ISREG(info.st_mode);
}

}  // namespace

FollowedFiles FollowedFiles::Of(const RenderOptions& options)
{
    // GetAppPath is asked only when one of these three is missing. The picture does not count, as
    // an empty one is settled later from the settings.
    const bool allGiven = !options.settingsPath.isEmpty() && !options.notePath.isEmpty() &&
                          !options.outputPath.isEmpty();
    const QString appPath = allGiven ? QString() : GetAppPath();
    const auto absolute = [](const QString& path) {
        return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
    };
    return {absolute(!options.settingsPath.isEmpty()
                         ? options.settingsPath
                         : SettingsPathFor(appPath, QStringLiteral("quillet"))),
            absolute(!options.notePath.isEmpty() ? options.notePath : appPath + NoteFileName),
            absolute(options.picturePath),
            absolute(!options.outputPath.isEmpty() ? options.outputPath : OutputPathFor(appPath))};
}

QString FollowedFiles::currentPicture() const
{
    // A picture given by the options wins over the one in the settings.
    if (!picture.isEmpty()) return picture;
    struct stat info {};
    // Checked before LoadIni, which would otherwise be handed a pipe or a folder; the result is
    // then empty, as for no picture.
    if (!StatOf(settings, info) || !S_ISREG(info.st_mode)) return {};
    const QString named = LoadIni(settings, WallSettings{}, AnyPixelsPerInch).picturePath;
    return named.isEmpty() ? named : QFileInfo(named).absoluteFilePath();
}

QStringList FollowedFiles::folders() const
{
    QStringList found;
    for (const QString& path : paths()) {
        // Files that share a folder give it once, in the order of paths().
        const QString folder = QFileInfo(path).path();
        if (!found.contains(folder)) found << folder;
    }
    return found;
}

QStringList FollowedFiles::paths() const
{
    // The output is left out, so the follower's own writing is not among what it follows.
    QStringList found = {settings, note};
    const QString shown = currentPicture();
    if (!shown.isEmpty()) found << shown;
    return found;
}

QByteArray FilesDigest(const FollowedFiles& files)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& path : {files.settings, files.note}) {
        const QByteArray state = ContentState(path);
        // The length in front keeps the two states apart: "ab" and "c" hash as "2:ab1:c", "a" and
        // "bc" as "1:a2:bc".
        hash.addData(QByteArray::number(state.size()) + ':');
        hash.addData(state);
    }
    const QString picture = files.currentPicture();
    // The path is hashed too, so naming another picture changes the digest even when neither file
    // exists.
    hash.addData(QFile::encodeName(picture) + '\n' + PictureState(picture));
    return hash.result();
}

void RequireRegularFiles(const FollowedFiles& files)
{
    for (const QString& path : files.paths())
        if (!IsRegularOrMissing(path))
            throw QuilletError(QStringLiteral("Cannot open file %1: not a regular file").arg(path));
}
