// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

// A file descriptor closed on every way out.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now, so that a failing close (a network file system reporting a
    // late write error) is seen.
    bool close();

private:
    int fd_;
};

// Writes all `size` bytes, going on after an interrupted or partial write;
// false on an error.
bool WriteAll(int fd, const char* data, qsizetype size);
