// SPDX-License-Identifier: MIT
#include "compose/picture/JpegStream.h"

#include <fcntl.h>
#include <jerror.h>
#include <jpeglib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include "compose/picture/PictureError.h"
#include "compose/picture/PictureFile.h"

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return:
// it jumps back into RunGuarded.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void OnFatalError(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Warnings (corrupt data that the decoder gets past) draw what can be drawn,
// as any picture viewer does; nothing goes to the terminal.
void OnMessage(j_common_ptr, int) {}

// Runs one libjpeg call. The jump lands in this frame, which holds no C++
// object, and `call` must hold none either, so the jump skips no destructor.
// Returns false when libjpeg failed; its message number is in msg_code.
bool RunGuarded(ErrorManager* err, void (*call)(void*), void* context)
{
    if (setjmp(err->jump) != 0) return false;
    call(context);
    return true;
}

// Source manager reading the file in large blocks straight from its
// descriptor.
struct FileSource {
    jpeg_source_mgr pub;
    int fd;
    bool startOfFile;
    JOCTET* buffer;
    std::size_t bufferSize;
};

constexpr std::size_t SourceBufferSize = 256 * 1024;

void InitSource(j_decompress_ptr cinfo)
{
    reinterpret_cast<FileSource*>(cinfo->src)->startOfFile = true;
}

boolean FillInputBuffer(j_decompress_ptr cinfo)
{
    FileSource* src = reinterpret_cast<FileSource*>(cinfo->src);
    ssize_t got;
    do {
        got = ::read(src->fd, src->buffer, src->bufferSize);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
        if (src->startOfFile) ERREXIT(cinfo, JERR_INPUT_EMPTY);
        // A truncated file: end it here, the rest of the picture stays grey.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        got = 2;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = static_cast<std::size_t>(got);
    src->startOfFile = false;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count)
{
    FileSource* src = reinterpret_cast<FileSource*>(cinfo->src);
    if (count <= 0) return;
    while (count > static_cast<long>(src->pub.bytes_in_buffer)) {
        count -= static_cast<long>(src->pub.bytes_in_buffer);
        FillInputBuffer(cinfo);
    }
    src->pub.next_input_byte += count;
    src->pub.bytes_in_buffer -= static_cast<std::size_t>(count);
}

void TermSource(j_decompress_ptr) {}

// Arguments and results of the guarded calls.
struct ReadCall {
    j_decompress_ptr cinfo;
    JSAMPARRAY rows;
    JSAMPIMAGE planes;
    JDIMENSION count;
    JDIMENSION done;
};

// A picture stored in several scans (progressive, or one component at a
// time) is decoded into a buffer of every 8 x 8 block's coefficients, 128
// bytes a block. Huffman codes are at least one bit long, and every block
// gets at least one for its DC value, so a file with fewer bits than the
// blocks it claims cannot be a whole picture: a few hundred bytes would
// otherwise take a gigabyte and seconds to decode into grey. Below this
// buffer size a cut-short file still draws what it holds.
constexpr std::int64_t CheckedCoefficientBytes = std::int64_t{64} << 20;

void RefuseClaimBeyondFile(j_decompress_ptr cinfo)
{
    const bool buffered = cinfo->progressive_mode || cinfo->comps_in_scan < cinfo->num_components;
    // Arithmetic coding can spend far less than a bit on a block: no bound holds.
    if (!buffered || cinfo->arith_code) return;
    std::int64_t blocks = 0;
    for (int c = 0; c < cinfo->num_components; ++c) {
        const jpeg_component_info& comp = cinfo->comp_info[c];
        blocks += std::int64_t{comp.width_in_blocks} * comp.height_in_blocks;
    }
    struct stat info {};
    const int fd = reinterpret_cast<FileSource*>(cinfo->src)->fd;
    if (blocks * DCTSIZE2 * 2 > CheckedCoefficientBytes && ::fstat(fd, &info) == 0 &&
        S_ISREG(info.st_mode) && std::int64_t{info.st_size} * 8 < blocks)
        ERREXIT(cinfo, JERR_INPUT_EOF);
}

void ReadHeaderCall(void* context)
{
    jpeg_read_header(static_cast<ReadCall*>(context)->cinfo, TRUE);
}

void RefuseClaimCall(void* context)
{
    RefuseClaimBeyondFile(static_cast<ReadCall*>(context)->cinfo);
}

void StartCall(void* context) { jpeg_start_decompress(static_cast<ReadCall*>(context)->cinfo); }

void ReadScanlinesCall(void* context)
{
    ReadCall* call = static_cast<ReadCall*>(context);
    call->done = jpeg_read_scanlines(call->cinfo, call->rows, call->count);
}

void FinishCall(void* context) { jpeg_finish_decompress(static_cast<ReadCall*>(context)->cinfo); }

void ReadRawCall(void* context)
{
    ReadCall* call = static_cast<ReadCall*>(context);
    call->done = jpeg_read_raw_data(call->cinfo, call->planes, call->count);
}

// round(value * k / 255) for value, k in 0..255, without a division.
std::uint8_t ScaleByInk(unsigned value, unsigned k)
{
    const unsigned t = value * k + 128;
    return static_cast<std::uint8_t>((t + (t >> 8)) >> 8);
}

bool IsCmyk(J_COLOR_SPACE space) { return space == JCS_CMYK || space == JCS_YCCK; }

}  // namespace

struct JpegStream::Decoder {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    FileSource source{};
    std::vector<JOCTET> sourceBuffer;
    int fd = -1;
    bool created = false;
    std::vector<std::uint8_t> cmykRow;
    QString path;

    ~Decoder()
    {
        if (created) jpeg_destroy_decompress(&cinfo);
        if (fd >= 0) ::close(fd);
    }

    void Run(void (*call)(void*), ReadCall& context)
    {
        context.cinfo = &cinfo;
        if (!RunGuarded(&err, call, &context)) throw PictureError(FailureText());
    }

    // libjpeg's number first, then its words and the file, for example
    // "JPEG error #53: Not a JPEG file: starts with 0x89 0x50 (/pictures/sea.png)".
    QString FailureText()
    {
        char words[JMSG_LENGTH_MAX] = {};
        err.pub.format_message(reinterpret_cast<j_common_ptr>(&cinfo), words);
        return QStringLiteral("JPEG error #%1: %2 (%3)")
            .arg(err.pub.msg_code)
            .arg(IsOneByteFile() ? OneByteWords() : QString::fromLocal8Bit(words), path);
    }

    // libjpeg names the first two bytes of a file that does not start as a
    // JPEG; a file of one byte has only the first (the second it was given
    // is the end the source made up).
    bool IsOneByteFile() const
    {
        struct stat info {};
        return err.pub.msg_code == JERR_NO_SOI && ::fstat(fd, &info) == 0 && info.st_size == 1;
    }

    QString OneByteWords() const
    {
        return QStringLiteral("Not a JPEG file: starts with 0x%1")
            .arg(err.pub.msg_parm.i[0], 2, 16, QLatin1Char('0'));
    }

    // Refused before any pixel memory is taken, naming the limit, which is
    // not libjpeg's own.
    void RefuseTooManyPixels() const
    {
        const std::int64_t pixels = std::int64_t{cinfo.image_width} * cinfo.image_height;
        if (pixels <= JpegStream::MaxPixels) return;
        throw PictureError(
            QStringLiteral("Picture too large: %1 x %2 pixels; at most %3 pixels (as many as "
                           "%4 x %4) can be read (%5)")
                .arg(cinfo.image_width)
                .arg(cinfo.image_height)
                .arg(JpegStream::MaxPixels)
                .arg(JpegStream::MaxPixelsSide)
                .arg(path));
    }
};

JpegStream::JpegStream(const QString& path) : decoder_(std::make_unique<Decoder>())
{
    Decoder& d = *decoder_;
    d.path = path;
    d.fd = OpenPictureFile(path);
    ::posix_fadvise(d.fd, 0, 0, POSIX_FADV_SEQUENTIAL);

    d.cinfo.err = jpeg_std_error(&d.err.pub);
    d.err.pub.error_exit = OnFatalError;
    d.err.pub.emit_message = OnMessage;
    jpeg_create_decompress(&d.cinfo);
    d.created = true;
    // Progressive pictures keep all their coefficients; beyond this libjpeg
    // fails cleanly instead of taking the machine's memory.
    d.cinfo.mem->max_memory_to_use = 1024L * 1024 * 1024;

    d.sourceBuffer.resize(SourceBufferSize);
    d.source.pub.init_source = InitSource;
    d.source.pub.fill_input_buffer = FillInputBuffer;
    d.source.pub.skip_input_data = SkipInputData;
    d.source.pub.resync_to_restart = jpeg_resync_to_restart;
    d.source.pub.term_source = TermSource;
    d.source.fd = d.fd;
    d.source.buffer = d.sourceBuffer.data();
    d.source.bufferSize = d.sourceBuffer.size();
    d.cinfo.src = &d.source.pub;

    ReadCall call{};
    d.Run(ReadHeaderCall, call);
    d.RefuseTooManyPixels();
    d.Run(RefuseClaimCall, call);
}

JpegStream::~JpegStream() = default;

int JpegStream::width() const { return static_cast<int>(decoder_->cinfo.image_width); }

int JpegStream::height() const { return static_cast<int>(decoder_->cinfo.image_height); }

bool JpegStream::hasColourPlanes() const
{
    return decoder_->cinfo.jpeg_color_space == JCS_YCbCr && decoder_->cinfo.num_components == 3;
}

void JpegStream::startPixels(bool smoothChroma)
{
    Decoder& d = *decoder_;
    d.cinfo.do_fancy_upsampling = smoothChroma ? TRUE : FALSE;
    d.cinfo.out_color_space = IsCmyk(d.cinfo.jpeg_color_space) ? JCS_CMYK : JCS_EXT_BGRX;
    ReadCall call{};
    d.Run(StartCall, call);
    if (d.cinfo.out_color_space == JCS_CMYK)
        d.cmykRow.resize(static_cast<std::size_t>(d.cinfo.output_width) * 4);
}

int JpegStream::readPixels(std::uint8_t* const* rows, int count)
{
    Decoder& d = *decoder_;
    int done = 0;
    while (done < count && d.cinfo.output_scanline < d.cinfo.output_height) {
        ReadCall call{};
        if (d.cinfo.out_color_space == JCS_CMYK) {
            JSAMPROW row = d.cmykRow.data();
            call.rows = &row;
            call.count = 1;
            d.Run(ReadScanlinesCall, call);
            // Adobe's inverted CMYK, as every CMYK JPEG in the wild stores it.
            std::uint8_t* out = rows[done];
            const std::uint8_t* in = d.cmykRow.data();
            for (JDIMENSION x = 0; x < d.cinfo.output_width; ++x, in += 4, out += 4) {
                const unsigned k = in[3];
                out[0] = ScaleByInk(in[2], k);
                out[1] = ScaleByInk(in[1], k);
                out[2] = ScaleByInk(in[0], k);
                out[3] = 0xFF;
            }
        } else {
            call.rows = const_cast<JSAMPARRAY>(rows + done);
            call.count = static_cast<JDIMENSION>(count - done);
            d.Run(ReadScanlinesCall, call);
        }
        done += static_cast<int>(call.done);
    }
    return done;
}

void JpegStream::Finish()
{
    ReadCall call{};
    decoder_->Run(FinishCall, call);
}

std::vector<JpegStream::Plane> JpegStream::planeSizes() const
{
    const jpeg_decompress_struct& cinfo = decoder_->cinfo;
    std::vector<Plane> planes;
    for (int c = 0; c < cinfo.num_components; ++c) {
        const jpeg_component_info& comp = cinfo.comp_info[c];
        Plane plane;
        plane.width = static_cast<int>(
            (std::int64_t{cinfo.image_width} * comp.h_samp_factor + cinfo.max_h_samp_factor - 1) /
            cinfo.max_h_samp_factor);
        plane.height = static_cast<int>(
            (std::int64_t{cinfo.image_height} * comp.v_samp_factor + cinfo.max_v_samp_factor - 1) /
            cinfo.max_v_samp_factor);
        if (cinfo.max_h_samp_factor % comp.h_samp_factor == 0)
            plane.pixelWidth = cinfo.max_h_samp_factor / comp.h_samp_factor;
        if (cinfo.max_v_samp_factor % comp.v_samp_factor == 0)
            plane.pixelHeight = cinfo.max_v_samp_factor / comp.v_samp_factor;
        planes.push_back(plane);
    }
    return planes;
}

std::vector<JpegStream::Plane> JpegStream::startPlanes()
{
    Decoder& d = *decoder_;
    d.cinfo.raw_data_out = TRUE;
    ReadCall call{};
    d.Run(StartCall, call);
    std::vector<Plane> planes = planeSizes();
    for (int c = 0; c < d.cinfo.num_components; ++c) {
        const jpeg_component_info& comp = d.cinfo.comp_info[c];
        Plane& plane = planes[static_cast<std::size_t>(c)];
        plane.bufferWidth = static_cast<int>(comp.width_in_blocks) * DCTSIZE;
        plane.bandRows = comp.v_samp_factor * DCTSIZE;
    }
    return planes;
}

void JpegStream::readPlanes(std::uint8_t** const* bands)
{
    Decoder& d = *decoder_;
    ReadCall call{};
    call.planes = const_cast<JSAMPIMAGE>(bands);
    call.count = static_cast<JDIMENSION>(d.cinfo.max_v_samp_factor * DCTSIZE);
    d.Run(ReadRawCall, call);
}
