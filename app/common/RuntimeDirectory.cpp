// SPDX-License-Identifier: MIT
#include "app/common/RuntimeDirectory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

#include "app/instance/InstanceDirectory.h"

namespace {

// What Qt accepts without a word: a directory, this user's, mode 0700.
bool Usable(const QByteArray& path)
{
    struct stat info {};
    return path.startsWith('/') && ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 07777) == 0700;
}

}  // namespace

void ProvideRuntimeDirectory()
{
    if (Usable(qgetenv("XDG_RUNTIME_DIR"))) return;
    const QString runtime = OwnRuntimeDirectory();
    if (!QDir::isAbsolutePath(runtime)) return;
    // Made one by one, so that a new one never takes the umask's mode.
    const QString quillet = QFileInfo(runtime).path();
    QDir().mkpath(QFileInfo(quillet).path());
    for (const QString& folder : {quillet, runtime})
        ::mkdir(QFile::encodeName(folder).constData(), 0700);
    const QByteArray path = QFile::encodeName(runtime);
    struct stat info {};
    if (::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
        info.st_uid == ::geteuid())
        ::chmod(path.constData(), 0700);
    if (Usable(path)) qputenv("XDG_RUNTIME_DIR", path);
}
