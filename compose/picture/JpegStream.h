// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

// A JPEG file decoded at full size a band of rows at a time, so that the
// whole picture is never held in memory.
// Every decoder failure throws QuilletError("JPEG error #%d") with libjpeg's
// message number, followed by its message and the path; a file that cannot be
// opened, or is not a regular file, throws "Cannot open file %s"; a picture
// of more than MaxPixels throws "Picture too large: ...".
class JpegStream {
public:
    // Opens the file and reads the header. Pictures of more than MaxPixels,
    // and pictures in several scans that claim more blocks than the file has
    // bits, are refused before any pixel memory is taken.
    explicit JpegStream(const QString& path);
    ~JpegStream();
    JpegStream(const JpegStream&) = delete;
    JpegStream& operator=(const JpegStream&) = delete;

    // Refused with "Picture too large: ..." naming this limit.
    static constexpr int MaxPixelsSide = 32768;
    static constexpr std::int64_t MaxPixels = std::int64_t{MaxPixelsSide} * MaxPixelsSide;

    int width() const;
    int height() const;

    // Colour pictures stored as Y, Cb, Cr, which can be read as planes.
    bool hasColourPlanes() const;

    // Decoding to whole pixels: 4 bytes each in QImage::Format_RGB32's memory
    // order (blue, green, red, unused), whatever the file's colour space.
    // smoothChroma false repeats each chroma sample over the pixels it covers
    // instead of interpolating.
    void startPixels(bool smoothChroma = true);
    // Decodes up to `count` further rows into rows[0..count); returns how
    // many it decoded (0 after the last row).
    int readPixels(std::uint8_t* const* rows, int count);

    // Decoding to the Y, Cb and Cr planes at their own sampling resolution.
    struct Plane {
        int width = 0;        // pixels of the plane
        int height = 0;       // rows of the plane
        int bufferWidth = 0;  // bytes a buffer row needs (whole blocks)
        int bandRows = 0;     // rows of this plane in one band
        int pixelWidth = 0;   // picture pixels one plane pixel covers across; 0: not whole
        int pixelHeight = 0;  // picture pixels one plane pixel covers down; 0: not whole
    };
    // The planes' sizes, known before decoding starts.
    std::vector<Plane> planeSizes() const;
    std::vector<Plane> startPlanes();
    // Decodes the next band of every plane: bands[plane][row] must point to
    // Plane::bandRows buffers of Plane::bufferWidth bytes. Rows past the
    // plane's height are padding.
    void readPlanes(std::uint8_t** const* bands);

    // After the last row or band: reads the file on to its end marker, as
    // libjpeg's decoding sequence ends; a fault found there throws too.
    void Finish();

private:
    struct Decoder;
    std::unique_ptr<Decoder> decoder_;
};
