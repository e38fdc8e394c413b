#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// Loads a picture for showing in a preview box of `box` pixels, stretched to
// fill it. The format comes from the file extension: ".bmp" a Windows
// bitmap, ".jpg", ".jpeg", ".jpe" and ".jfif" JPEG, ".ico" an icon.
// Throws QuilletError: "Unknown picture file extension (.%s)" for any other
// extension, and the decoder's own error for a damaged file.
QImage LoadPreviewPicture(const QString& path, const QSize& box);
