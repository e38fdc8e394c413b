// SPDX-License-Identifier: MIT
#include "FuzzInput.h"

#include <sys/mman.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

// Gives the fuzz harnesses their input as an openable path, a scratch folder kept across runs, and
// one abort that setup failures share with findings.
MemoryFile::MemoryFile(const std::uint8_t* data, std::size_t size)
    : fd_(::memfd_create("fuzz-input", MFD_CLOEXEC))
{
    if (fd_ < 0) Broken("memfd_create failed");
    std::size_t written = 0;
    // A write may take fewer bytes than asked, so the loop offers the rest; empty input skips it
    // and leaves an empty file.
    while (written < size) {
        const ssize_t n = ::write(fd_, data + written, size - written);
        if (n <= 0) Broken("writing the input failed");
        written += static_cast<std::size_t>(n);
    }
}

MemoryFile::~MemoryFile() { ::close(fd_); }

// Opening this path starts at offset 0, though the writes left fd_ at the end; it works only while
// this object lives.
QString MemoryFile::path() const { return QStringLiteral("/proc/self/fd/%1").arg(fd_); }

QString ScratchFolder()
{
    static const std::unique_ptr<QTemporaryDir> folder = [] {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm")
                                                                       : QDir::tempPath();
        auto dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/quillet-fuzz-XXXXXX"));
        if (!dir->isValid()) Broken("no scratch folder");
        return dir;
    }();
    return folder->path();
}

void Broken(const char* what, const QString& detail)
{
    std::fprintf(stderr, "FINDING: %s %s\n", what, detail.toLocal8Bit().constData());
    std::abort();
}
