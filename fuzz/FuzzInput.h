// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

// The fuzzer's bytes as a file the readers open by path: an in-memory file,
// reached through /proc/self/fd, so no run touches the disk.
class MemoryFile {
public:
    MemoryFile(const std::uint8_t* data, std::size_t size);
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    QString path() const;

private:
    int fd_ = -1;
};

// A folder for harnesses that write files, in memory where /dev/shm exists;
// made once and removed at exit.
QString ScratchFolder();

// A finding: prints what broke and aborts, so the fuzzer keeps the input.
[[noreturn]] void Broken(const char* what, const QString& detail = QString());
