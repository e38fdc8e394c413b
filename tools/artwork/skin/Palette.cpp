// SPDX-License-Identifier: MIT
// Reduces the artwork to 8 bits: a median-cut palette of the window's pixels and light error
// diffusion, with pure white kept for the transparent surround alone.

#include <QVector>
#include <algorithm>
#include <array>
#include <vector>

#include "SkinArt.h"

namespace skinart {
namespace {

// Turns the picture into an indexed one in two passes. The first gathers the opaque pixels, and
// BuildPalette cuts them into at most 255 boxes whose mean colours become the palette. The second
// goes through the rows from the top, lets Nearest choose an entry for each opaque pixel and hands
// part of the rounding error to neighbours not yet visited. Both passes divide opaque from
// transparent at alpha 128 and must keep doing so together.
struct Colour {
    int r, g, b;
};

// Median cut: split the box with the largest spread along its widest channel until there are
// `count` boxes; each palette entry is its box's mean.
std::vector<Colour> BuildPalette(std::vector<Colour> pixels, size_t count)
{
    // A half-open range of `pixels`. The boxes cover the whole vector without overlapping, and
    // splitting one reorders only the pixels inside it.
    struct Box {
        size_t begin, end;
    };
    auto channel = [](const Colour& c, int k) { return k == 0 ? c.r : k == 1 ? c.g : c.b; };
    auto spread = [&](const Box& box, int* widest) {
        double best = -1;
        for (int k = 0; k < 3; ++k) {
            double sum = 0, sumSq = 0;
            for (size_t i = box.begin; i < box.end; ++i) {
                const double v = channel(pixels[i], k);
                sum += v;
                sumSq += v * v;
            }
            const double n = double(box.end - box.begin);
            // The values 10 and 20 give 500 - 900 / 2 = 50. As this is not divided by n, a large
            // box is split before a small one of equal variance.
            const double error = sumSq - sum * sum / n;  // n * variance
            if (error > best) {
                best = error;
                if (widest) *widest = k;
            }
        }
        return best;
    };
    std::vector<Box> boxes{{0, pixels.size()}};
    while (boxes.size() < count) {
        size_t pick = 0;
        double pickSpread = -1;
        for (size_t i = 0; i < boxes.size(); ++i) {
            // A box of one pixel cannot be split; its -1 never beats the starting pickSpread.
            const double s = boxes[i].end - boxes[i].begin > 1 ? spread(boxes[i], nullptr) : -1;
            if (s > pickSpread) {
                pickSpread = s;
                pick = i;
            }
        }
        // The boxes left hold one colour each, so the palette may end up shorter than `count`.
        if (pickSpread <= 0) break;
        int k = 0;
        spread(boxes[pick], &k);
        const Box box = boxes[pick];
        // The picked box has at least two pixels, so neither half is empty: 4..7 splits into 4..5
        // and 5..7.
        const size_t middle = (box.begin + box.end) / 2;
        // A split needs only the lower values before the middle and the higher ones after it, so a
        // full sort is unnecessary.
        std::nth_element(
            pixels.begin() + box.begin, pixels.begin() + middle, pixels.begin() + box.end,
            [&](const Colour& a, const Colour& b) { return channel(a, k) < channel(b, k); });
        boxes[pick] = {box.begin, middle};
        boxes.push_back({middle, box.end});
    }
    std::vector<Colour> palette;
    for (const Box& box : boxes) {
        double r = 0, g = 0, b = 0;
        for (size_t i = box.begin; i < box.end; ++i) {
            r += pixels[i].r;
            g += pixels[i].g;
            b += pixels[i].b;
        }
        const double n = double(box.end - box.begin);
        palette.push_back(
            {int(std::lround(r / n)), int(std::lround(g / n)), int(std::lround(b / n))});
    }
    return palette;
}

// Weighted squared distance, with green counting most and red least; a tie goes to the lower
// index. The channels are doubles because diffused error can make them fractional or push them
// outside 0..255.
int Nearest(const std::vector<Colour>& palette, double r, double g, double b)
{
    int best = 0;
    double bestDistance = 1e18;
    for (size_t i = 0; i < palette.size(); ++i) {
        const double dr = palette[i].r - r, dg = palette[i].g - g, db = palette[i].b - b;
        const double distance = 2 * dr * dr + 4 * dg * dg + 3 * db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = int(i);
        }
    }
    return best;
}

}  // namespace

// Index 255 is pure white and marks the surround; every pixel of the window maps to 0..254, with
// light error diffusion so the sky's gradients stay smooth.
QImage QuantiseToPalette(const QImage& art)
{
    constexpr int kSurround = 255;
    const int width = art.width(), height = art.height();
    std::vector<Colour> inside;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const QRgb c = art.pixel(x, y);
            if (qAlpha(c) >= 128) inside.push_back({qRed(c), qGreen(c), qBlue(c)});
        }
    // Asking for 255 entries fills indices 0..254 at most and leaves 255 free for the surround.
    std::vector<Colour> palette = BuildPalette(inside, kSurround);
    for (Colour& c : palette) {
        // The cap keeps window colours away from pure white: a mean of 254, 253, 250 becomes 252,
        // 252, 250.
        c.r = std::min(c.r, 252);
        c.g = std::min(c.g, 252);
        c.b = std::min(c.b, 252);
    }

    QImage indexed(width, height, QImage::Format_Indexed8);
    QVector<QRgb> table(256, qRgb(0, 0, 0));
    for (size_t i = 0; i < palette.size(); ++i)
        table[int(i)] = qRgb(palette[i].r, palette[i].g, palette[i].b);
    table[kSurround] = qRgb(255, 255, 255);
    indexed.setColorTable(table);

    constexpr double kDiffusion = 0.6;
    // Two rows of pending error are enough, as error travels no further than the next row; they
    // swap roles with the parity of y.
    std::vector<std::array<double, 3>> error(size_t(width) * 2, {0, 0, 0});
    for (int y = 0; y < height; ++y) {
        auto* thisRow = &error[size_t(y % 2) * width];
        auto* nextRow = &error[size_t((y + 1) % 2) * width];
        // This buffer still holds the error of the row just finished.
        std::fill(nextRow, nextRow + width, std::array<double, 3>{0, 0, 0});
        uchar* out = indexed.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const QRgb c = art.pixel(x, y);
            // Error that reached a surround pixel is dropped here, so it does not cross the gap.
            if (qAlpha(c) < 128) {
                out[x] = kSurround;
                continue;
            }
            const double r = qRed(c) + thisRow[x][0], g = qGreen(c) + thisRow[x][1],
                         b = qBlue(c) + thisRow[x][2];
            const int index = Nearest(palette, r, g, b);
            out[x] = uchar(index);
            const std::array<double, 3> e{(r - palette[index].r) * kDiffusion,
                                          (g - palette[index].g) * kDiffusion,
                                          (b - palette[index].b) * kDiffusion};
            // Floyd-Steinberg weights. An error of 10 is first cut to 6, of which 2.625 goes
            // right, 1.125 below left, 1.875 below and 0.375 below right. Shares that would leave
            // the picture are lost.
            for (int k = 0; k < 3; ++k) {
                if (x + 1 < width) thisRow[x + 1][k] += e[k] * 7 / 16;
                if (x > 0) nextRow[x - 1][k] += e[k] * 3 / 16;
                nextRow[x][k] += e[k] * 5 / 16;
                if (x + 1 < width) nextRow[x + 1][k] += e[k] * 1 / 16;
            }
        }
    }
    return indexed;
}

}  // namespace skinart
