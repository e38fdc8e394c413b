// SPDX-License-Identifier: MIT
#include "compose/picture/LargeBlock.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t HugePageSize = std::size_t{2} << 20;

// Allocates whole, aligned huge pages and asks the kernel to back them so;
// a refusal only costs the speed-up.
char* AllocateLarge(std::size_t bytes)
{
    const std::size_t rounded = (bytes + HugePageSize - 1) / HugePageSize * HugePageSize;
    void* block = std::aligned_alloc(HugePageSize, rounded == 0 ? HugePageSize : rounded);
    if (block == nullptr) throw std::bad_alloc();
    ::madvise(block, rounded, MADV_HUGEPAGE);
    return static_cast<char*>(block);
}

}  // namespace

LargeBlock::LargeBlock(std::size_t bytes)
    : data_(bytes == 0 ? nullptr : AllocateLarge(bytes)), size_(bytes)
{
}

LargeBlock::~LargeBlock() { std::free(data_); }

QImage NewLargeImage(int width, int height)
{
    const auto bytesPerLine = static_cast<qsizetype>(width) * 4;
    char* pixels =
        AllocateLarge(static_cast<std::size_t>(bytesPerLine) * static_cast<std::size_t>(height));
    // The image owns the block from here on and frees it with its last copy.
    return QImage(
        reinterpret_cast<uchar*>(pixels), width, height, bytesPerLine, QImage::Format_RGB32,
        [](void* block) { std::free(block); }, pixels);
}
