// SPDX-License-Identifier: MIT
#include "compose/picture/PictureFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <cerrno>

#include "compose/picture/PictureError.h"
#include "compose/picture/QtPicture.h"
#include "util/FileErrors.h"

namespace {

// The lower-cased extensions of JPEG files.
bool IsJpegExtension(const QString& extension)
{
    const QString lower = extension.toLower();
    return lower == QLatin1String("jpg") || lower == QLatin1String("jpeg") ||
           lower == QLatin1String("jpe") || lower == QLatin1String("jfif");
}

// Every JPEG file starts with the start-of-image marker.
bool StartsAsJpeg(int fd)
{
    unsigned char start[2] = {};
    ssize_t got;
    do {
        got = ::pread(fd, start, sizeof start, 0);
    } while (got < 0 && errno == EINTR);
    return got == 2 && start[0] == 0xFF && start[1] == 0xD8;
}

}  // namespace

int OpenPictureFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    // Opening without blocking: a named pipe without a writer would wait here.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (fd >= 0) ::close(fd);
        throw PictureError(CannotOpenFile(path));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

PictureFileDescriptor::~PictureFileDescriptor() { ::close(fd_); }

QString ExtensionOf(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

// Only ASCII letters are lowered: no other character may turn a name into a
// bitmap's.
bool HasBitmapExtension(const QString& path)
{
    const QString extension = ExtensionOf(path);
    if (extension.size() != 3) return false;
    static const char bitmap[] = "bmp";
    for (int i = 0; i < 3; ++i) {
        char16_t c = extension.at(i).unicode();
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != static_cast<char16_t>(bitmap[i])) return false;
    }
    return true;
}

namespace {

// The reader known from the name and the first bytes alone: Bitmap, Jpeg, or
// Qt standing for "ask Qt's image readers". Touches no Qt object, so it is
// safe on any thread, before the application object exists.
PictureReader ReaderByNameAndSignature(const QString& path)
{
    const PictureFileDescriptor file(path);
    if (HasBitmapExtension(path)) return PictureReader::Bitmap;
    return StartsAsJpeg(file.get()) ? PictureReader::Jpeg : PictureReader::Qt;
}

}  // namespace

PictureKind PictureKindOf(const QString& path)
{
    PictureKind kind;
    kind.reader = ReaderByNameAndSignature(path);
    if (kind.reader != PictureReader::Qt) return kind;

    const PictureFileDescriptor descriptor(path);
    QFile file;
    QByteArray format;
    if (file.open(descriptor.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        const QtWarningsMuted muted;
        format = QImageReader::imageFormat(&file);
    }
    // A bitmap is read as one only under a ".bmp" name; JPEG content was
    // found above, so Qt's own JPEG reader never decides.
    if (!format.isEmpty() && format != "bmp" && format != "jpeg") {
        kind.format = format;
        return kind;
    }
    kind.reader = IsJpegExtension(ExtensionOf(path)) ? PictureReader::Jpeg : PictureReader::Unknown;
    return kind;
}

QByteArray QtFormatOf(const PictureKind& kind)
{
    switch (kind.reader) {
        case PictureReader::Bitmap:
            return QByteArrayLiteral("bmp");
        case PictureReader::Jpeg:
            return QByteArrayLiteral("jpeg");
        default:
            return kind.format;
    }
}

QStringList PictureNameMasks()
{
    QStringList masks{QStringLiteral("*.jpg"), QStringLiteral("*.bmp"), QStringLiteral("*.jpeg")};
    QStringList others;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        const QString mask = QStringLiteral("*.") + QString::fromLatin1(format).toLower();
        if (!masks.contains(mask) && !others.contains(mask)) others << mask;
    }
    others.sort();
    return masks + others;
}
