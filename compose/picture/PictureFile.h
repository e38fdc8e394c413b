// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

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
