// SPDX-License-Identifier: MIT
#include "compose/picture/PictureLayerCache.h"

#include <fcntl.h>
#include <jpeglib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

#include "compose/picture/Adler32.h"
#include "compose/picture/PlacePicture.h"
#include "util/FileDescriptor.h"

namespace {

// The folder and program version UsePictureLayerCache names; set before
// any drawing starts, read by drawings on any thread.
QString CacheFolder;
QByteArray CacheVersion;

const QString LayerPrefix = QStringLiteral("picture-layers-");
const QString TemporaryPrefix = QStringLiteral("picture-layers-tmp-");
// How old a temporary layer file must be to be taken for one a killed
// drawing left behind rather than one another drawing is writing.
constexpr std::time_t AbandonedAfterSeconds = 3600;
// The bytes of the picture file read at each end for its digest.
constexpr qint64 DigestedBlock = 64 * 1024;

constexpr char Magic[8] = {'Q', 'L', 'A', 'Y', 'E', 'R', 'S', '1'};

// A layer file's first bytes; the pixels follow, Format_RGB32 rows top to
// bottom.
struct LayerHeader {
    char magic[8];
    std::uint8_t key[32];
    std::uint32_t index;
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t adler;  // of the pixels
    std::uint8_t unused[8];
};
static_assert(sizeof(LayerHeader) == 64, "the pixels start 64 bytes in");

bool ReadFully(int fd, char* data, qint64 size, qint64 offset)
{
    while (size > 0) {
        const ssize_t got = ::pread(fd, data, static_cast<std::size_t>(size), offset);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        data += got;
        size -= got;
        offset += got;
    }
    return true;
}

// The folder, created private when missing; empty when it is not one of
// this user's that only they can write to (or not a folder, or a link).
QString UsableFolder()
{
    if (CacheFolder.isEmpty()) return {};
    const QByteArray name = QFile::encodeName(CacheFolder);
    QDir().mkpath(QFileInfo(CacheFolder).absolutePath());
    ::mkdir(name.constData(), 0700);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return {};
    return CacheFolder;
}

// What tells this picture file from any other and from itself before an
// edit: its place and times, and its first and last blocks. Empty when it
// cannot be read (the decode then names the fault).
QByteArray PictureIdentity(const QString& path)
{
    const FileDescriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
    QByteArray identity;
    QDataStream out(&identity, QIODevice::WriteOnly);
    out << path << quint64(info.st_dev) << quint64(info.st_ino) << qint64(info.st_size)
        << qint64(info.st_mtim.tv_sec) << qint64(info.st_mtim.tv_nsec)
        << qint64(info.st_ctim.tv_sec) << qint64(info.st_ctim.tv_nsec);
    const qint64 size = info.st_size;
    QByteArray ends(static_cast<int>(std::min(size, DigestedBlock)), Qt::Uninitialized);
    if (!ReadFully(file.get(), ends.data(), ends.size(), 0)) return {};
    QCryptographicHash digest(QCryptographicHash::Sha256);
    digest.addData(ends);
    if (!ReadFully(file.get(), ends.data(), ends.size(), size - ends.size())) return {};
    digest.addData(ends);
    identity += digest.result();
    return identity;
}

// The canvases of a drawing in layer order: the wallpaper, the canvases
// covered, the canvases given by rows.
std::vector<QSize> LayerSizes(const CanvasSizes& sizes)
{
    std::vector<QSize> layers;
    if (sizes.wallpaper) layers.emplace_back(WallCanvasWidth, WallCanvasHeight);
    layers.insert(layers.end(), sizes.covers.begin(), sizes.covers.end());
    for (const CanvasRows* rows : sizes.coveredRows) layers.push_back(rows->size());
    return layers;
}

QByteArray KeyOf(const QString& path, const CanvasSizes& sizes)
{
    const QByteArray identity = PictureIdentity(path);
    if (identity.isEmpty()) return {};
    QByteArray text;
    QDataStream out(&text, QIODevice::WriteOnly);
    out << QByteArray("picture layers 1") << CacheVersion << QByteArray(qVersion())
        << qint32(JPEG_LIB_VERSION) << identity << sizes.wallpaper << quint32(sizes.covers.size())
        << quint32(sizes.coveredRows.size());
    for (const QSize& size : LayerSizes(sizes)) out << size;
    return QCryptographicHash::hash(text, QCryptographicHash::Sha256);
}

QString NamePrefix(const QByteArray& key)
{
    return LayerPrefix + QString::fromLatin1(key.left(16).toHex()) + QLatin1Char('-');
}

QString LayerPath(const QString& folder, const QByteArray& key, std::size_t index)
{
    return folder + QLatin1Char('/') + NamePrefix(key) + QString::number(index);
}

qint64 PixelBytes(const QSize& size) { return qint64{size.width()} * size.height() * 4; }

// A kept layer file, opened to be read: read twice, once to check it and
// once into the canvas, through a small buffer, so that the pixels are
// never held twice.
class LayerReader {
public:
    // Opens the file and checks it is this layer, whole and undamaged.
    bool open(const QString& path, const QByteArray& key, std::size_t index, const QSize& size)
    {
        fd_ = std::make_unique<FileDescriptor>(
            ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        struct stat info {};
        const int fd = fd_->get();
        if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0 ||
            info.st_size != qint64{sizeof(LayerHeader)} + PixelBytes(size))
            return false;
        LayerHeader header{};
        if (!ReadFully(fd, reinterpret_cast<char*>(&header), sizeof header, 0) ||
            std::memcmp(header.magic, Magic, sizeof Magic) != 0 ||
            std::memcmp(header.key, key.constData(), sizeof header.key) != 0 ||
            header.index != index || header.width != std::uint32_t(size.width()) ||
            header.height != std::uint32_t(size.height()))
            return false;
        std::vector<char> buffer(CheckedBytes);
        std::uint32_t adler = 1;
        for (qint64 offset = 0, left = PixelBytes(size); left > 0;) {
            const qint64 piece = std::min<qint64>(left, CheckedBytes);
            if (!ReadFully(fd, buffer.data(), piece, qint64{sizeof header} + offset)) return false;
            adler = Adler32(adler, reinterpret_cast<const std::uint8_t*>(buffer.data()),
                            std::size_t(piece));
            offset += piece;
            left -= piece;
        }
        return adler == header.adler;
    }

    // Reads `size` bytes of pixels from `offset` into `data`; false when the
    // file went short since it was checked.
    bool read(void* data, qint64 size, qint64 offset) const
    {
        return ReadFully(fd_->get(), static_cast<char*>(data), size,
                         qint64{sizeof(LayerHeader)} + offset);
    }

private:
    static constexpr qint64 CheckedBytes = 512 * 1024;
    std::unique_ptr<FileDescriptor> fd_;
};

// A layer file being written: a temporary file beside its place, renamed
// there by commit(), removed with the object otherwise. Nothing is synced:
// a layer a crash cut short is only a miss.
class LayerWriter {
public:
    LayerWriter(const QString& folder, const QByteArray& key, std::size_t index, const QSize& size)
        : path_(folder + QLatin1Char('/') + TemporaryPrefix +
                QString::number(QRandomGenerator::global()->generate64(), 16))
    {
        fd_ = ::open(QFile::encodeName(path_).constData(),
                     O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        std::memcpy(header_.magic, Magic, sizeof Magic);
        std::memcpy(header_.key, key.constData(), sizeof header_.key);
        header_.index = static_cast<std::uint32_t>(index);
        header_.width = static_cast<std::uint32_t>(size.width());
        header_.height = static_cast<std::uint32_t>(size.height());
        buffer_.reserve(BufferBytes);
        // The header's place; it is written with the checksum at the end.
        append(&header_, sizeof header_);
        header_.adler = 1;
    }
    ~LayerWriter()
    {
        if (fd_ >= 0) ::close(fd_);
        if (!committed_) ::unlink(QFile::encodeName(path_).constData());
    }
    LayerWriter(const LayerWriter&) = delete;
    LayerWriter& operator=(const LayerWriter&) = delete;

    void appendPixels(const void* data, std::size_t size)
    {
        header_.adler = Adler32(header_.adler, static_cast<const std::uint8_t*>(data), size);
        append(data, size);
    }

    void commit(const QString& path)
    {
        ok_ = ok_ && fd_ >= 0 && flush() &&
              ::pwrite(fd_, &header_, sizeof header_, 0) == ssize_t{sizeof header_};
        if (fd_ >= 0) ok_ = ::close(fd_) == 0 && ok_;
        fd_ = -1;
        committed_ = ok_ && ::rename(QFile::encodeName(path_).constData(),
                                     QFile::encodeName(path).constData()) == 0;
    }

private:
    static constexpr std::size_t BufferBytes = 256 * 1024;

    void append(const void* data, std::size_t size)
    {
        const char* bytes = static_cast<const char*>(data);
        while (size > 0 && ok_) {
            const std::size_t piece = std::min(size, BufferBytes - buffer_.size());
            buffer_.insert(buffer_.end(), bytes, bytes + piece);
            bytes += piece;
            size -= piece;
            if (buffer_.size() == BufferBytes) ok_ = flush();
        }
    }

    bool flush()
    {
        const bool written =
            fd_ >= 0 && WriteAll(fd_, buffer_.data(), static_cast<qsizetype>(buffer_.size()));
        buffer_.clear();
        return written;
    }

    QString path_;
    int fd_ = -1;
    LayerHeader header_{};
    std::vector<char> buffer_;
    bool ok_ = true;
    bool committed_ = false;
};

// Removes the layers of every other key, and temporary files a killed
// drawing left.
void RemoveOtherLayers(const QString& folder, const QByteArray& key)
{
    const QString keep = NamePrefix(key);
    const QDir dir(folder);
    const std::time_t now = std::time(nullptr);
    for (const QString& name : dir.entryList({LayerPrefix + QLatin1Char('*')},
                                             QDir::Files | QDir::Hidden | QDir::System)) {
        if (name.startsWith(keep)) continue;
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        struct stat info {};
        if (name.startsWith(TemporaryPrefix) && (::lstat(path.constData(), &info) != 0 ||
                                                 now - info.st_mtim.tv_sec < AbandonedAfterSeconds))
            continue;
        ::unlink(path.constData());
    }
}

}  // namespace

// Records the rows of a canvas given by rows as they are drawn, and hands
// them on.
struct PictureLayers::Recorder : CanvasRows {
    Recorder(CanvasRows* drawnOn, std::unique_ptr<LayerWriter> layer)
        : target(drawnOn),
          writer(std::move(layer)),
          black(std::size_t(drawnOn->size().width()), 0xFF000000u)
    {
    }

    QSize size() const override { return target->size(); }

    QRgb* rowToDraw(int y) override
    {
        blackUntil(y);
        drawing = target->rowToDraw(y);
        return drawing;
    }

    void rowDrawn(int y) override
    {
        writer->appendPixels(drawing, black.size() * sizeof(QRgb));
        nextRow = y + 1;
        target->rowDrawn(y);
    }

    void blackUntil(int y)
    {
        for (; nextRow < y; ++nextRow)
            writer->appendPixels(black.data(), black.size() * sizeof(QRgb));
    }

    CanvasRows* target;
    std::unique_ptr<LayerWriter> writer;
    std::vector<QRgb> black;
    QRgb* drawing = nullptr;
    int nextRow = 0;
};

void UsePictureLayerCache(const QString& folder, const QByteArray& version)
{
    CacheFolder = folder;
    CacheVersion = version;
}

PictureLayers::PictureLayers(const QString& picturePath, const CanvasSizes& sizes)
    : folder_(UsableFolder()), imageLayers_((sizes.wallpaper ? 1 : 0) + sizes.covers.size())
{
    if (!folder_.isEmpty()) key_ = KeyOf(picturePath, sizes);
}

PictureLayers::~PictureLayers() = default;

bool PictureLayers::fill(PictureCanvases& canvases, const std::vector<CanvasRows*>& rows) const
{
    if (key_.isEmpty()) return false;
    std::vector<QImage*> images;
    if (!canvases.wallpaper.isNull()) images.push_back(&canvases.wallpaper);
    for (QImage& cover : canvases.covers) images.push_back(&cover);
    const std::size_t count = images.size() + rows.size();
    std::vector<LayerReader> layers(count);
    for (std::size_t i = 0; i < count; ++i) {
        const QSize size = i < images.size() ? images[i]->size() : rows[i - images.size()]->size();
        if (!layers[i].open(LayerPath(folder_, key_, i), key_, i, size)) return false;
    }
    // Files checked whole cannot go short unless someone else writes to
    // this user's private folder; even then a row read short stays black.
    for (std::size_t i = 0; i < images.size(); ++i) {
        QImage& canvas = *images[i];
        const qint64 rowBytes = qint64{canvas.width()} * 4;
        for (int y = 0; y < canvas.height(); ++y)
            (void)layers[i].read(canvas.scanLine(y), rowBytes, rowBytes * y);
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const LayerReader& layer = layers[images.size() + r];
        const qint64 rowBytes = qint64{rows[r]->size().width()} * 4;
        for (int y = 0; y < rows[r]->size().height(); ++y) {
            (void)layer.read(rows[r]->rowToDraw(y), rowBytes, rowBytes * y);
            rows[r]->rowDrawn(y);
        }
    }
    return true;
}

std::vector<CanvasRows*> PictureLayers::recording(const std::vector<CanvasRows*>& rows)
{
    if (key_.isEmpty()) return rows;
    std::vector<CanvasRows*> recorded;
    for (CanvasRows* target : rows) {
        recorders_.push_back(std::make_unique<Recorder>(
            target, std::make_unique<LayerWriter>(folder_, key_, imageLayers_ + recorders_.size(),
                                                  target->size())));
        recorded.push_back(recorders_.back().get());
    }
    return recorded;
}

void PictureLayers::keep(const PictureCanvases& canvases)
{
    if (key_.isEmpty()) return;
    std::vector<const QImage*> images;
    if (!canvases.wallpaper.isNull()) images.push_back(&canvases.wallpaper);
    for (const QImage& cover : canvases.covers) images.push_back(&cover);
    for (std::size_t i = 0; i < images.size(); ++i) {
        const QImage& image = *images[i];
        LayerWriter writer(folder_, key_, i, image.size());
        for (int y = 0; y < image.height(); ++y)
            writer.appendPixels(image.constScanLine(y), std::size_t(image.width()) * 4);
        writer.commit(LayerPath(folder_, key_, i));
    }
    for (std::size_t r = 0; r < recorders_.size(); ++r) {
        Recorder& recorder = *recorders_[r];
        recorder.blackUntil(recorder.size().height());
        recorder.writer->commit(LayerPath(folder_, key_, images.size() + r));
    }
    RemoveOtherLayers(folder_, key_);
}
