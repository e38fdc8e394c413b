// SPDX-License-Identifier: MIT
#include "util/FileDescriptor.h"

#include <unistd.h>

#include <cerrno>

// Closes an owned descriptor once, through close() or destruction, and writes whole buffers to a
// borrowed one.
FileDescriptor::~FileDescriptor()
{
    if (fd_ >= 0) ::close(fd_);
}

bool FileDescriptor::close()
{
    const int fd = fd_;
    // Cleared first, so the destructor does not close the number again, even after a failed close.
    fd_ = -1;
    return ::close(fd) == 0;
}

bool WriteAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // If 3 of 10 bytes were written, the next pass sends the remaining 7.
        data += written;
        size -= written;
    }
    return true;
}
