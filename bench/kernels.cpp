// SPDX-License-Identifier: MIT
// The hand-written kernels beside what they replace, on one picture (binary
// PPM, as bench/make_picture writes it):
//   - the monitors' PNG deflate (RunDeflate with its Adler-32) against zlib
//     at level 1 and with its run-length strategy (Z_RLE, level 1), all on
//     the same rows, filtered by PNG's Up filter as FastPngRows filters
//     them, in the blocks FastPngRows gives RunDeflate; and FastPngRows'
//     whole encoding of the picture;
//   - the area shrink to a 1024-pixel-wide wallpaper against a plain
//     separable box filter in floating point.
// Each figure is the median of RUNS runs of CPU time after one warm-up;
// every output is checked (zlib inflates each stream to the rows, the two
// shrinks agree within one step), so a wrong kernel ends the program with
// status 1 instead of a figure.
//   quillet-bench-kernels PICTURE.ppm [RUNS]
#include <zlib.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "compose/picture/Adler32.h"
#include "compose/picture/AreaShrink.h"
#include "compose/picture/FastPng.h"
#include "compose/picture/RunDeflate.h"

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // red, green, blue
};

Picture ReadPpm(const char* path)
{
    Picture picture;
    std::FILE* file = std::fopen(path, "rb");
    int maxValue = 0;
    if (file == nullptr ||
        std::fscanf(file, "P6 %d %d %d", &picture.width, &picture.height, &maxValue) != 3 ||
        maxValue != 255 || std::fgetc(file) == EOF || picture.width < 1 || picture.height < 1) {
        std::fprintf(stderr, "quillet-bench-kernels: %s is not a binary PPM of 8-bit samples\n",
                     path);
        std::exit(2);
    }
    picture.rgb.resize(std::size_t(picture.width) * std::size_t(picture.height) * 3);
    const std::size_t read = std::fread(picture.rgb.data(), 1, picture.rgb.size(), file);
    std::fclose(file);
    if (read != picture.rgb.size()) {
        std::fprintf(stderr, "quillet-bench-kernels: %s is cut short\n", path);
        std::exit(2);
    }
    return picture;
}

[[noreturn]] void Wrong(const std::string& what)
{
    std::fprintf(stderr, "quillet-bench-kernels: %s\n", what.c_str());
    std::exit(1);
}

// The process's CPU time: every kernel runs on one thread, and on a shared
// machine its CPU time holds where wall time follows the load.
double CpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double MedianMs(int runs, const std::function<void()>& job)
{
    job();
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double start = CpuMs();
        job();
        times.push_back(CpuMs() - start);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The picture's rows as PNG rows with the Up filter, in the blocks of about
// 128 KiB of whole rows FastPngRows compresses one at a time.
struct FilteredRows {
    std::vector<std::uint8_t> bytes;
    std::size_t blockBytes = 0;
};

FilteredRows Filtered(const Picture& picture)
{
    const std::size_t rowBytes = std::size_t(picture.width) * 3;
    FilteredRows rows;
    rows.bytes.reserve((rowBytes + 1) * std::size_t(picture.height));
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* row = picture.rgb.data() + rowBytes * std::size_t(y);
        rows.bytes.push_back(2);
        for (std::size_t i = 0; i < rowBytes; ++i)
            rows.bytes.push_back(
                static_cast<std::uint8_t>(row[i] - (y > 0 ? row[i - rowBytes] : 0)));
    }
    rows.blockBytes = std::max<std::size_t>(1, (1 << 17) / (rowBytes + 1)) * (rowBytes + 1);
    return rows;
}

std::vector<std::uint8_t> Inflated(const std::vector<std::uint8_t>& stream)
{
    std::vector<std::uint8_t> out;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) Wrong("inflateInit failed");
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    std::uint8_t buffer[1 << 16];
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = buffer;
        z.avail_out = sizeof buffer;
        status = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), buffer, buffer + (sizeof buffer - z.avail_out));
    }
    inflateEnd(&z);
    if (status != Z_STREAM_END) Wrong("a stream does not inflate");
    return out;
}

// RunDeflate's stream with zlib's header and Adler-32, as FastPngRows makes
// it. Each encoder writes into `stream`, kept from run to run, so that no run
// pays for fresh memory.
void RunDeflateStream(const FilteredRows& rows, std::vector<std::uint8_t>& stream)
{
    stream.assign({0x78, 0x01});
    RunDeflate deflate;
    std::uint32_t adler = 1;
    for (std::size_t at = 0; at < rows.bytes.size(); at += rows.blockBytes) {
        const std::size_t size = std::min(rows.blockBytes, rows.bytes.size() - at);
        adler = Adler32(adler, rows.bytes.data() + at, size);
        deflate.addBlock(rows.bytes.data() + at, size);
        stream.insert(stream.end(), deflate.data(), deflate.data() + deflate.size());
        deflate.clearBytes();
    }
    deflate.finish();
    stream.insert(stream.end(), deflate.data(), deflate.data() + deflate.size());
    for (int shift = 24; shift >= 0; shift -= 8) stream.push_back(std::uint8_t(adler >> shift));
}

void ZlibStream(const FilteredRows& rows, int strategy, std::vector<std::uint8_t>& stream)
{
    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, 15, 8, strategy) != Z_OK) Wrong("deflateInit2 failed");
    stream.resize(deflateBound(&z, static_cast<uLong>(rows.bytes.size())));
    z.next_out = stream.data();
    z.avail_out = static_cast<uInt>(stream.size());
    for (std::size_t at = 0; at < rows.bytes.size(); at += rows.blockBytes) {
        const std::size_t size = std::min(rows.blockBytes, rows.bytes.size() - at);
        z.next_in = const_cast<Bytef*>(rows.bytes.data() + at);
        z.avail_in = static_cast<uInt>(size);
        const bool last = at + size == rows.bytes.size();
        const int status = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
        if (status != (last ? Z_STREAM_END : Z_OK)) Wrong("zlib's deflate failed");
    }
    stream.resize(z.total_out);
    deflateEnd(&z);
}

// The area shrink as the wallpaper's JPEG route uses it: three channels,
// 8 fraction bits kept.
std::vector<std::uint16_t> AreaShrunk(const Picture& picture, int width, int height)
{
    std::vector<std::uint16_t> out(std::size_t(width) * std::size_t(height) * 3);
    AreaShrink shrink({picture.width, width}, {picture.height, height}, 3, {0, width}, {0, height},
                      8, [&](int y, const std::uint16_t* values) {
                          std::copy(values, values + std::size_t(width) * 3,
                                    out.begin() + std::ptrdiff_t(y) * width * 3);
                      });
    const std::size_t rowBytes = std::size_t(picture.width) * 3;
    for (int y = 0; y < picture.height; ++y)
        shrink.addRow(picture.rgb.data() + rowBytes * std::size_t(y));
    return out;
}

// The plain reference: each output pixel the mean of the source area it
// covers, partly covered pixels counting with their covered fraction, one
// axis after the other in double precision.
struct Tap {
    int source;
    double weight;
};

std::vector<std::vector<Tap>> Taps(int sourcePixels, int outputPixels)
{
    std::vector<std::vector<Tap>> taps(static_cast<std::size_t>(outputPixels));
    const double step = double(sourcePixels) / outputPixels;
    for (int x = 0; x < outputPixels; ++x) {
        const double from = x * step;
        const double to = from + step;
        for (int s = int(from); s < sourcePixels && s < to; ++s) {
            const double covered = std::min<double>(to, s + 1) - std::max<double>(from, s);
            if (covered > 0) taps[std::size_t(x)].push_back({s, covered / step});
        }
    }
    return taps;
}

std::vector<std::uint16_t> PlainShrunk(const Picture& picture, int width, int height)
{
    const auto across = Taps(picture.width, width);
    const auto down = Taps(picture.height, height);
    const std::size_t rowBytes = std::size_t(picture.width) * 3;
    std::vector<double> row(std::size_t(width) * 3);
    int rowShrunk = -1;  // the source row `row` holds, across
    std::vector<double> sums(std::size_t(width) * 3);
    std::vector<std::uint16_t> out(std::size_t(width) * std::size_t(height) * 3);
    for (int y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), 0.0);
        for (const Tap& rowTap : down[std::size_t(y)]) {
            if (rowTap.source != rowShrunk) {
                const std::uint8_t* source =
                    picture.rgb.data() + rowBytes * std::size_t(rowTap.source);
                std::fill(row.begin(), row.end(), 0.0);
                for (int x = 0; x < width; ++x)
                    for (const Tap& tap : across[std::size_t(x)])
                        for (int c = 0; c < 3; ++c)
                            row[std::size_t(x) * 3 + std::size_t(c)] +=
                                source[std::size_t(tap.source) * 3 + std::size_t(c)] * tap.weight;
                rowShrunk = rowTap.source;
            }
            for (std::size_t i = 0; i < sums.size(); ++i) sums[i] += row[i] * rowTap.weight;
        }
        for (std::size_t i = 0; i < sums.size(); ++i)
            out[std::size_t(y) * sums.size() + i] =
                static_cast<std::uint16_t>(std::lround(sums[i] * 256));
    }
    return out;
}

void Row(const char* what, double ms, const std::string& more)
{
    std::printf("%-46s %9.1f   %s\n", what, ms, more.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: quillet-bench-kernels PICTURE.ppm [RUNS]\n");
        return 2;
    }
    const Picture picture = ReadPpm(argv[1]);
    const int runs = argc == 3 ? std::max(1, std::atoi(argv[2])) : 5;
    std::printf("Kernels on a %d x %d picture, medians of %d runs after a warm-up\n", picture.width,
                picture.height, runs);
    std::printf("%-46s %9s   %s\n", "kernel", "CPU ms", "output, ratio");

    const FilteredRows rows = Filtered(picture);
    const double megabytes = double(rows.bytes.size()) / 1e6;
    struct Encoder {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> encode;
    };
    const Encoder encoders[] = {
        {"PNG deflate: RunDeflate + Adler32",
         [&](std::vector<std::uint8_t>& stream) { RunDeflateStream(rows, stream); }},
        {"PNG deflate: zlib level 1",
         [&](std::vector<std::uint8_t>& stream) { ZlibStream(rows, Z_DEFAULT_STRATEGY, stream); }},
        {"PNG deflate: zlib Z_RLE",
         [&](std::vector<std::uint8_t>& stream) { ZlibStream(rows, Z_RLE, stream); }},
    };
    double ours = 0;
    for (const Encoder& encoder : encoders) {
        std::vector<std::uint8_t> stream;
        encoder.encode(stream);
        if (Inflated(stream) != rows.bytes)
            Wrong(std::string(encoder.name) + " does not give the rows back");
        const double ms = MedianMs(runs, [&] { encoder.encode(stream); });
        if (ours == 0) ours = ms;
        char more[160];
        std::snprintf(more, sizeof more, "%.2f MB of %.2f MB filtered, %.0f MB/s, %.2f x ours",
                      double(stream.size()) / 1e6, megabytes, megabytes / ms * 1000, ms / ours);
        Row(encoder.name, ms, more);
    }

    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    for (int y = 0; y < picture.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const std::uint8_t* p =
            picture.rgb.data() + std::size_t(y) * std::size_t(picture.width) * 3;
        for (int x = 0; x < picture.width; ++x, p += 3) line[x] = qRgb(p[0], p[1], p[2]);
    }
    std::size_t pngBytes = 0;
    const double pngMs = MedianMs(runs, [&] {
        pngBytes = 0;
        FastPngRows png(picture.width, picture.height, [&](const char*, qsizetype size) {
            pngBytes += std::size_t(size);
            return true;
        });
        for (int y = 0; y < picture.height; ++y)
            png.addRow(reinterpret_cast<const QRgb*>(image.constScanLine(y)),
                       y > 0 ? reinterpret_cast<const QRgb*>(image.constScanLine(y - 1)) : nullptr);
        if (!png.finish()) Wrong("FastPngRows failed");
    });
    char more[160];
    std::snprintf(more, sizeof more, "%.2f MB of PNG, filter and CRC included",
                  double(pngBytes) / 1e6);
    Row("PNG whole: FastPngRows", pngMs, more);

    const int width = std::min(1024, picture.width);
    const int height = std::max(1, int(std::int64_t(picture.height) * width / picture.width));
    const std::vector<std::uint16_t> area = AreaShrunk(picture, width, height);
    const std::vector<std::uint16_t> plain = PlainShrunk(picture, width, height);
    for (std::size_t i = 0; i < area.size(); ++i)
        if (std::abs(int(area[i]) - int(plain[i])) > 2)
            Wrong("the shrinks disagree at value " + std::to_string(i));
    const double areaMs = MedianMs(runs, [&] { AreaShrunk(picture, width, height); });
    const double plainMs = MedianMs(runs, [&] { PlainShrunk(picture, width, height); });
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    Row("shrink: AreaShrink", areaMs, "to " + size);
    std::snprintf(more, sizeof more, "to %s, %.2f x AreaShrink", size.c_str(), plainMs / areaMs);
    Row("shrink: plain box filter (double)", plainMs, more);
    return 0;
}
