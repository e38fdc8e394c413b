// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <cstddef>

// A block of memory for a big picture that is written right after it is
// allocated (a canvas, the whole-pixel band ring). It is backed by
// transparent huge pages where the kernel offers them: touching 3 MB of fresh
// 4 KB pages costs hundreds of page faults, a large share of a whole
// composition's time, while huge pages take two. A block of no bytes holds no
// memory.
class LargeBlock {
public:
    explicit LargeBlock(std::size_t bytes);
    ~LargeBlock();
    LargeBlock(const LargeBlock&) = delete;
    LargeBlock& operator=(const LargeBlock&) = delete;

    char* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    char* data_;
    std::size_t size_;
};

// A QImage::Format_RGB32 picture whose pixels live in such a block.
QImage NewLargeImage(int width, int height);
