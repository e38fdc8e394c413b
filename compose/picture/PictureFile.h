// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>

// What any picture may take, whatever its format: this many pixels, as
// many as a square of this side...
constexpr int MostPictureSide = 32768;
constexpr std::int64_t MostPicturePixels = std::int64_t{MostPictureSide} * MostPictureSide;
// ...and, for a reader that holds the whole decoded picture, this much
// memory for it. Qt's readers are allowed as much (see AllowPictureMemory).
constexpr int MostPictureMegabytes = 512;

// Lowers the memory limit, for Qt's readers too, for a program that wants
// each decode kept short (a fuzz harness).
void LimitPictureMemory(int megabytes);

// Throws QuilletError "Picture too large: ..." naming the limit when a
// picture of `size` is beyond MostPicturePixels, or when `bitsPerPixel` (0:
// the reader holds no whole picture) make it need more than the memory
// limit (MostPictureMegabytes, unless lowered).
void CheckPictureSize(const QString& path, const QSize& size, int bitsPerPixel);

// Gives Qt's image readers the memory CheckPictureSize allows: their own
// limit is lower, and would refuse a picture in one format that another
// format of the same pixels passes.
void AllowPictureMemory();

// Opens a picture file for reading. Only a regular file is read: a named pipe
// or a device could block the composition for ever or feed it without end.
// Returns the descriptor (close-on-exec), which the caller closes.
// Throws QuilletError "Cannot open file %s".
int OpenPictureFile(const QString& path);

// Closes the descriptor when it goes out of scope.
class PictureFileDescriptor {
public:
    explicit PictureFileDescriptor(const QString& path) : fd_(OpenPictureFile(path)) {}
    ~PictureFileDescriptor();
    PictureFileDescriptor(const PictureFileDescriptor&) = delete;
    PictureFileDescriptor& operator=(const PictureFileDescriptor&) = delete;

    int get() const { return fd_; }

private:
    int fd_;
};

// The decoder that reads a picture file. The wallpaper and the preview both
// follow it, so they never disagree about a picture.
enum class PictureReader {
    Bitmap,   // the name ends in ".bmp" in any letter case, whatever the content
    Jpeg,     // JPEG content; also content nothing reads under a JPEG name
    Qt,       // another format one of Qt's image readers recognises (PNG, GIF, ...)
    Unknown,  // nothing reads the content and the name is not a JPEG one
};

struct PictureKind {
    PictureReader reader = PictureReader::Unknown;
    QByteArray format;  // for PictureReader::Qt: the format name Qt's reader gave
};

// Decides how the picture file is read. Content that is neither JPEG nor
// under a ".bmp" name is offered to Qt's image readers (a Windows bitmap
// stays with the name rule: it is read as one only under a ".bmp" name).
// Qt's readers load plugins: call it where the application object exists,
// on its thread. Throws QuilletError "Cannot open file %s".
PictureKind PictureKindOf(const QString& path);

// The format name to hand Qt's image reader for a picture of that kind.
QByteArray QtFormatOf(const PictureKind& kind);

// The name masks of picture files: "*.jpg", "*.bmp", "*.jpeg", then one for
// every other format Qt's image readers know here ("*.gif", "*.png", ...),
// sorted. Needs the application object.
QStringList PictureNameMasks();

// Whether the name ends in ".bmp", in any letter case.
bool HasBitmapExtension(const QString& path);

// The text after the file name's last ".", as the user wrote it.
QString ExtensionOf(const QString& path);
