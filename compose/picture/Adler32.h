// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

// zlib's Adler-32 checksum of `size` bytes continued from `adler` (1 to
// start), the same value as zlib's adler32(), sixteen bytes at a time where
// the machine has vector instructions: a monitor picture's deflate stream
// checks some 25 MB with it.
std::uint32_t Adler32(std::uint32_t adler, const std::uint8_t* data, std::size_t size);
