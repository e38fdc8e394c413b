// SPDX-License-Identifier: MIT
#include "util/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <optional>
#include <utility>

#include "util/FileDescriptor.h"

namespace {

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

const QByteArray TemporaryMark = QByteArrayLiteral(".quillet-");

// The directory part of `target` ("." when it has none) and its file name.
std::pair<QByteArray, QByteArray> SplitPath(const QByteArray& target)
{
    const qsizetype slash = target.lastIndexOf('/');
    if (slash < 0) return {QByteArrayLiteral("."), target};
    return {slash == 0 ? QByteArrayLiteral("/") : target.left(slash), target.mid(slash + 1)};
}

// Whether `name` is one of the temporary names of a write to `base`: the
// mark, then a tail of digits and small letters.
bool IsTemporaryName(const QByteArray& name, const QByteArray& base)
{
    const QByteArray prefix = base + TemporaryMark;
    if (!name.startsWith(prefix) || name.size() == prefix.size()) return false;
    return std::all_of(name.cbegin() + prefix.size(), name.cend(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); });
}

// A write holds a lock on its temporary file from creation to rename, so a
// temporary file nobody holds is a leftover: its writer was killed. Only a
// regular file of this user's, still under the name it was found by, goes.
void RemoveLeftover(int dirFd, const char* name)
{
    struct stat named {};
    if (::fstatat(dirFd, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
        named.st_uid != ::geteuid())
        return;
    const int fd = ::openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    FileDescriptor file(fd);
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || opened.st_dev != named.st_dev ||
        opened.st_ino != named.st_ino || ::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return;
    struct stat now {};
    if (::fstatat(dirFd, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == opened.st_dev &&
        now.st_ino == opened.st_ino)
        ::unlinkat(dirFd, name, 0);
}

void RemoveLeftovers(const QByteArray& target)
{
    const auto [directory, base] = SplitPath(target);
    DIR* dir = ::opendir(directory.constData());
    if (dir == nullptr) return;
    while (const dirent* entry = ::readdir(dir)) {
        if (IsTemporaryName(QByteArray(entry->d_name), base))
            RemoveLeftover(::dirfd(dir), entry->d_name);
    }
    ::closedir(dir);
}

// The temporary files being written now, for the signal handler to remove.
// A slot is claimed, filled, then published; the handler reads only
// published ones. Writes beyond the slots' number are not removed by a
// signal (a later write still removes them).
struct TemporarySlot {
    std::atomic<bool> claimed{false};
    std::atomic<bool> published{false};
    char path[PATH_MAX];
};
std::array<TemporarySlot, 16> temporaries;

constexpr int CleanedSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Runs inside the signal: removes the files, then ends the process the way
// the signal's default action does (the action was reset on entry, and the
// signal, blocked while the handler runs, arrives on return).
void OnTerminationSignal(int signal)
{
    for (TemporarySlot& slot : temporaries) {
        if (slot.published.load()) ::unlink(slot.path);
    }
    ::raise(signal);
}

// Only signals nobody else handles: a program with handlers of its own ends
// in its own way, after the write. Looked at for every write, so a signal
// given back its default action since (a child process resetting what it
// inherited, a handler that ran once) is taken again.
void TakeDefaultSignals()
{
    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (const int signal : CleanedSignals) {
        struct sigaction before = {};
        if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_DFL)
            ::sigaction(signal, &action, nullptr);
    }
}

// Publishes `path` for the signal handler for as long as it lives.
class RemovedOnSignal {
public:
    explicit RemovedOnSignal(const QByteArray& path)
    {
        if (path.size() >= PATH_MAX) return;
        TakeDefaultSignals();
        for (TemporarySlot& candidate : temporaries) {
            bool expected = false;
            if (!candidate.claimed.compare_exchange_strong(expected, true)) continue;
            std::memcpy(candidate.path, path.constData(), static_cast<size_t>(path.size()) + 1);
            candidate.published.store(true);
            slot_ = &candidate;
            return;
        }
    }
    ~RemovedOnSignal()
    {
        if (slot_ == nullptr) return;
        slot_->published.store(false);
        slot_->claimed.store(false);
    }
    RemovedOnSignal(const RemovedOnSignal&) = delete;
    RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;

private:
    TemporarySlot* slot_ = nullptr;
};

// A new file beside `target` that nobody else can have prepared, locked for
// as long as it is being written. A leftover-removal of another write that
// took it for a leftover in the moment between its creation and the lock
// has unlinked it by the time the lock is had: another name is tried.
int CreateTemporary(const QByteArray& target, mode_t mode, QByteArray& name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = target + TemporaryMark +
               QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        const int fd =
            ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return fd;
        }
        struct stat info {};
        int locked;
        do {
            locked = ::flock(fd, LOCK_EX);
        } while (locked != 0 && errno == EINTR);
        if (locked == 0 && ::fstat(fd, &info) == 0 && info.st_nlink > 0) return fd;
        ::close(fd);
        if (locked != 0) {
            ::unlink(name.constData());
            return -1;
        }
    }
    return -1;
}

bool SyncToDisk(int fd)
{
    // Some file systems cannot sync; they still fail a write that cannot land.
    return ::fsync(fd) == 0 || errno == EINVAL;
}

std::function<bool(int fd)> syncStep = SyncToDisk;

// Others lose every permission on a private file they could read.
mode_t PrivateMode(mode_t mode)
{
    return (mode & (S_IRGRP | S_IROTH)) != 0 ? mode & ~mode_t{S_IRWXG | S_IRWXO} : mode;
}

bool OnlyUserWrites(const QByteArray& folder)
{
    struct stat info {};
    return ::stat(folder.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

QByteArray LinkTarget(const QByteArray& link)
{
    struct stat info {};
    if (::lstat(link.constData(), &info) != 0 || !S_ISLNK(info.st_mode) ||
        info.st_uid != ::geteuid() || !OnlyUserWrites(SplitPath(link).first))
        return {};
    char resolved[PATH_MAX];
    if (::realpath(link.constData(), resolved) == nullptr) return {};
    struct stat target {};
    if (::lstat(resolved, &target) != 0 || !S_ISREG(target.st_mode) || target.st_uid != ::geteuid())
        return {};
    return QByteArray(resolved);
}

}  // namespace

QString OwnLinkTarget(const QString& path)
{
    return QFile::decodeName(LinkTarget(QFile::encodeName(path)));
}

SyncStepForTesting::SyncStepForTesting(std::function<bool(int fd)> sync)
{
    syncStep = std::move(sync);
}

SyncStepForTesting::~SyncStepForTesting() { syncStep = SyncToDisk; }

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, FileUse use)
{
    return WriteFileAtomically(
        path, [&bytes](const FileSink& sink) { return sink(bytes.constData(), bytes.size()); },
        use);
}

struct AtomicFile::Temporary {
    QByteArray target;
    struct stat existing {};
    Existing before = Existing::Nothing;
    QByteArray name;
    std::optional<FileDescriptor> file;
    std::unique_ptr<RemovedOnSignal> removedOnSignal;
    bool piecesWritten = true;
    bool committed = false;
};

AtomicFile::AtomicFile(QString path, FileUse use) : path_(std::move(path)), use_(use) {}

AtomicFile::~AtomicFile()
{
    if (temporary_ != nullptr && !temporary_->committed) ::unlink(temporary_->name.constData());
}

bool AtomicFile::open()
{
    auto temporary = std::make_unique<Temporary>();
    temporary->target = QFile::encodeName(path_);
    temporary->before = Inspect(temporary->target, temporary->existing);
    // The link stays; the file it leads to is replaced, beside itself.
    if (temporary->before == Existing::SomethingElse && use_ == FileUse::Private) {
        const QByteArray target = LinkTarget(temporary->target);
        if (!target.isEmpty()) {
            temporary->target = target;
            temporary->before = Inspect(target, temporary->existing);
        }
    }
    if (temporary->before == Existing::SomethingElse) return false;
    // A file the user made read-only stays as it is.
    if (temporary->before == Existing::RegularFile &&
        ::access(temporary->target.constData(), W_OK) != 0)
        return false;

    RemoveLeftovers(temporary->target);
    const int fd =
        CreateTemporary(temporary->target, use_ == FileUse::Private ? 0600 : 0666, temporary->name);
    if (fd < 0) return false;
    temporary->file.emplace(fd);
    temporary->removedOnSignal = std::make_unique<RemovedOnSignal>(temporary->name);
    temporary_ = std::move(temporary);
    sink_ = [state = temporary_.get()](const char* data, qsizetype size) {
        state->piecesWritten = state->piecesWritten && WriteAll(state->file->get(), data, size);
        return state->piecesWritten;
    };
    return true;
}

bool AtomicFile::commit()
{
    if (temporary_ == nullptr) return false;
    Temporary& t = *temporary_;
    const mode_t kept = use_ == FileUse::Private ? PrivateMode(t.existing.st_mode & 07777)
                                                 : t.existing.st_mode & 07777;
    t.committed = t.piecesWritten &&
                  (t.before == Existing::Nothing || ::fchmod(t.file->get(), kept) == 0) &&
                  syncStep(t.file->get()) && t.file->close() &&
                  ::rename(t.name.constData(), t.target.constData()) == 0;
    t.piecesWritten = false;
    return t.committed;
}

bool WriteFileAtomically(const QString& path,
                         const std::function<bool(const FileSink& sink)>& write, FileUse use)
{
    AtomicFile file(path, use);
    return file.open() && write(file.sink()) && file.commit();
}
