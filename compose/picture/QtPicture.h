// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include "compose/picture/CanvasShrink.h"

// While one lives, what Qt's image readers print on this thread (rejected
// sizes, failed seeks, libpng's remarks) is dropped: the error Quillet
// raises afterwards says what matters, with the file's name. Messages of
// other threads pass as before.
class QtWarningsMuted {
public:
    QtWarningsMuted();
    ~QtWarningsMuted();
    QtWarningsMuted(const QtWarningsMuted&) = delete;
    QtWarningsMuted& operator=(const QtWarningsMuted&) = delete;
};

// Reads the picture file with Qt's reader for `format` (a name that
// PictureKindOf gave) and draws it into its place on the canvas
// (Format_RGB32), shrunk to fit; transparent parts show the black beneath.
// Readers that can shrink while decoding (PNG's) are asked to, so only the
// drawn size is held; others hold the whole picture, within Qt's allocation
// limit. Needs the application object, on its thread.
// Throws QuilletError "Cannot open file %s", and "%FORMAT image is not valid"
// with Qt's reason and the path.
void DrawQtPicture(const QString& path, const QByteArray& format, QImage& canvas);

// The same for several canvases at once, the file read once.
void DrawQtPicture(const QString& path, const QByteArray& format, const PictureTargets& targets);
