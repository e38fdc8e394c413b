// SPDX-License-Identifier: MIT
#include "util/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QRandomGenerator>
#include <cerrno>

namespace {

// A descriptor closed on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now, so that a failing close (a network file system reporting a
    // late write error) is seen.
    bool close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// Whatever is at `target` now. Only a regular file (or nothing) may be
// replaced: renaming over a device, a pipe or a link would put a plain file
// where the system or the user keeps something else, and following a link
// would write wherever someone pointed it.
enum class Existing { Nothing, RegularFile, SomethingElse };

Existing Inspect(const QByteArray& target, struct stat& info)
{
    if (::lstat(target.constData(), &info) != 0)
        return errno == ENOENT ? Existing::Nothing : Existing::SomethingElse;
    return S_ISREG(info.st_mode) ? Existing::RegularFile : Existing::SomethingElse;
}

// A new file beside `target` that nobody else can have prepared.
int CreateTemporary(const QByteArray& target, QByteArray& name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = target + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        const int fd =
            ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool WriteAll(int fd, const char* data, qsizetype left)
{
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

}  // namespace

bool WriteFileAtomically(const QString& path, const QByteArray& bytes)
{
    return WriteFileAtomically(
        path, [&bytes](const FileSink& sink) { return sink(bytes.constData(), bytes.size()); });
}

bool WriteFileAtomically(const QString& path,
                         const std::function<bool(const FileSink& sink)>& write)
{
    const QByteArray target = QFile::encodeName(path);
    struct stat existing {};
    const Existing before = Inspect(target, existing);
    if (before == Existing::SomethingElse) return false;
    // A file the user made read-only stays as it is.
    if (before == Existing::RegularFile && ::access(target.constData(), W_OK) != 0) return false;

    QByteArray temporary;
    Descriptor file(CreateTemporary(target, temporary));
    if (!file.valid()) return false;
    const bool written =
        write([&file](const char* data, qsizetype size) {
            return WriteAll(file.get(), data, size);
        }) &&
        (before == Existing::Nothing || ::fchmod(file.get(), existing.st_mode & 07777) == 0) &&
        // Some file systems cannot sync; they still fail a write that cannot land.
        (::fsync(file.get()) == 0 || errno == EINVAL) && file.close() &&
        ::rename(temporary.constData(), target.constData()) == 0;
    if (!written) ::unlink(temporary.constData());
    return written;
}
