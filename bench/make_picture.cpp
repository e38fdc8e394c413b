// SPDX-License-Identifier: MIT
// Writes a photo-like picture as binary PPM to standard output: fractal
// (1/f) colour noise over broad gradients, with a little sensor grain, so a
// JPEG of it has the detail and size of a real photo rather than of a flat
// test card.
//   make_picture WIDTH HEIGHT > picture.ppm

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Each colour sample is the sum of nine layers of smoothly interpolated lattice noise, a light
// gradient, a tint and grain. Hash turns a lattice position and a salt into fixed bits, Lattice
// scales them to a small signed number, and main blends neighbouring lattice values across cells
// that halve in size from layer to layer. Rows are computed and written one at a time, so memory
// grows with the width alone. Nothing depends on a clock or a random device, so a run can be
// repeated.
std::uint32_t Hash(std::uint32_t x, std::uint32_t y, std::uint32_t salt)
{
    // Unsigned arithmetic wraps by definition, which the mixing relies on; signed operands would
    // overflow.
    std::uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ salt * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return h;
}

float Lattice(std::uint32_t x, std::uint32_t y, std::uint32_t salt)
{
    // The low 16 bits, 0 to 65535, map to -0.5 to 0.5, so a layer brightens about as much as it
    // darkens.
    return static_cast<float>(Hash(x, y, salt) & 0xFFFF) / 65535.0f - 0.5f;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_picture WIDTH HEIGHT > picture.ppm\n");
        return 2;
    }
    const int width = std::atoi(argv[1]);
    const int height = std::atoi(argv[2]);
    // atoi gives 0 for text that is no number, so that ends here too, before any output.
    if (width < 1 || height < 1) return 2;
    std::printf("P6\n%d %d\n255\n", width, height);

    constexpr int Channels = 3;
    constexpr int Octaves = 9;  // cells of 1024 down to 4 pixels
    std::vector<float> field(static_cast<std::size_t>(width) * Channels);
    std::vector<float> column;
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * Channels);
    std::uint32_t grain = 12345;

    for (int y = 0; y < height; ++y) {
        for (int i = 0; i < width * Channels; ++i) field[static_cast<std::size_t>(i)] = 0.0f;
        for (int octave = 0; octave < Octaves; ++octave) {
            const int cell = 1024 >> octave;
            // Amplitudes fall from 150 through 105 and 73.5 to about 8.6, so coarse shapes
            // dominate fine detail.
            const float amplitude = 150.0f * std::pow(0.7f, static_cast<float>(octave));
            const std::uint32_t cy = static_cast<std::uint32_t>(y / cell);
            const float fy = static_cast<float>(y % cell) / cell;
            // The curve is flat at 0 and 1 (0.25 gives about 0.16), which hides creases at cell
            // borders.
            const float sy = fy * fy * (3 - 2 * fy);
            // One more than the cells begun, for the right neighbour: at width 1920 and cell 1024,
            // x = 1919 reads columns 1 and 2 of 3.
            const int cells = width / cell + 2;
            for (int c = 0; c < Channels; ++c) {
                // No two pairs of octave and channel share a salt, so their patterns differ.
                const std::uint32_t salt = static_cast<std::uint32_t>(octave * 7 + c * 101 + 1);
                column.resize(static_cast<std::size_t>(cells));
                for (int cx = 0; cx < cells; ++cx) {
                    const float top = Lattice(static_cast<std::uint32_t>(cx), cy, salt);
                    const float bottom = Lattice(static_cast<std::uint32_t>(cx), cy + 1, salt);
                    // The vertical blend is done once per lattice column, leaving only the
                    // horizontal one for each pixel.
                    column[static_cast<std::size_t>(cx)] = top + (bottom - top) * sy;
                }
                for (int x = 0; x < width; ++x) {
                    const int cx = x / cell;
                    const float fx = static_cast<float>(x % cell) / cell;
                    const float sx = fx * fx * (3 - 2 * fx);
                    const float left = column[static_cast<std::size_t>(cx)];
                    const float right = column[static_cast<std::size_t>(cx) + 1];
                    field[static_cast<std::size_t>(x) * Channels + c] +=
                        amplitude * (left + (right - left) * sx);
                }
            }
        }
        for (int x = 0; x < width; ++x) {
            // Broad light from the top left, warmer at the bottom.
            const float light = 60.0f * (1.0f - static_cast<float>(x + y) / (width + height));
            for (int c = 0; c < Channels; ++c) {
                // The state runs on through channels, pixels and rows, so changing the loop order
                // changes the picture.
                grain = grain * 1664525u + 1013904223u;
                // The top byte is used because the low bits of such a generator repeat quickly;
                // the result is -10 to 10.
                const float noise = static_cast<float>((grain >> 24) % 21) - 10.0f;
                const float tint =
                    c == 0 ? 20.0f * y / height : (c == 2 ? -20.0f * y / height : 0.0f);
                const float value = 110.0f + light + tint +
                                    field[static_cast<std::size_t>(x) * Channels + c] + noise;
                // Clamped before the cast, since the sum can leave 0 to 255: 268.4 becomes 255.
                row[static_cast<std::size_t>(x) * Channels + c] = static_cast<unsigned char>(
                    std::lround(std::fmin(255.0f, std::fmax(0.0f, value))));
            }
        }
        std::fwrite(row.data(), 1, row.size(), stdout);
    }
    return 0;
}
