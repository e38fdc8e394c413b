// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

// Whose file is written.
enum class FileUse {
    // A file for others to read too (a wallpaper for the desktop): a new one
    // gets the usual permissions, and only a regular file is replaced.
    Shared,
    // The user's own words (the note, the settings, a recovery file): a new
    // one is readable by the user alone, one that others may read is
    // tightened to the user alone, and a symbolic link the user made to a
    // file of their own is written through (see OwnLinkTarget).
    Private,
};

// Replaces the file at `path` with `bytes` through a temporary file beside it
// and a rename, so readers never see a half-written file and a failure leaves
// the previous content untouched. A replaced file keeps its permissions
// (a private one loses those of others to read). Only a regular file is
// replaced: anything else at `path` (a link, a pipe, a device, a directory)
// is left alone and the write fails, as it does for a file the user cannot
// write, except a private file's link that OwnLinkTarget accepts, whose
// target is replaced instead (its temporary file beside the target).
// Returns false when any step fails.
//
// The temporary file is named `path` followed by ".quillet-" and a random
// tail. Files of that name left beside `path` by an earlier write that was
// killed are removed first, when they are regular files of this user's that
// no write is still working on. A termination signal (SIGTERM, SIGINT,
// SIGHUP) whose action is the default removes the temporary file before the
// process ends as the signal ends it.
[[nodiscard]] bool WriteFileAtomically(const QString& path, const QByteArray& bytes,
                                       FileUse use = FileUse::Shared);

// Appends bytes to the file being written; false when the write failed.
using FileSink = std::function<bool(const char* data, qsizetype size)>;

// The same for content written in pieces, so that a large file need not be
// held whole: `write` hands every piece to the sink and returns false when
// it failed or a piece could not be written.
[[nodiscard]] bool WriteFileAtomically(const QString& path,
                                       const std::function<bool(const FileSink& sink)>& write,
                                       FileUse use = FileUse::Shared);

// The same as an object, for a file written while other work goes on (a
// picture encoded as it is drawn): open() prepares the temporary file,
// sink() appends to it, commit() puts it in place. A file not committed,
// whether the work failed or threw, is removed with the object.
class AtomicFile {
public:
    explicit AtomicFile(QString path, FileUse use = FileUse::Shared);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    const QString& path() const { return path_; }
    // Checks what is at the path and creates the temporary file; false when
    // the path is refused or nothing can be created beside it.
    [[nodiscard]] bool open();
    // Appends to the temporary file; after a failed piece, every later
    // piece fails too. Only after a successful open().
    const FileSink& sink() const { return sink_; }
    // Gives the file the replaced one's permissions, syncs, closes and
    // renames it over the path; false when any step, or an earlier piece,
    // failed.
    [[nodiscard]] bool commit();

private:
    struct Temporary;
    QString path_;
    FileUse use_;
    std::unique_ptr<Temporary> temporary_;
    FileSink sink_;
};

// The file a private write through the symbolic link at `path` replaces: the
// link belongs to the user and lies in a folder no one else can write to,
// and where it leads (after every link) is a regular file of the user's.
// Empty for anything else, a link of someone else's or a dangling one
// included.
QString OwnLinkTarget(const QString& path);

// Until it is destroyed, the step that puts a written file's bytes on the
// disk before the rename (fsync) is `sync` instead, on this process's
// writes: a test sees that it runs, and on which file. `sync` returns
// whether the bytes are on the disk.
class SyncStepForTesting {
public:
    explicit SyncStepForTesting(std::function<bool(int fd)> sync);
    ~SyncStepForTesting();
    SyncStepForTesting(const SyncStepForTesting&) = delete;
    SyncStepForTesting& operator=(const SyncStepForTesting&) = delete;
};
