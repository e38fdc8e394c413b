// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include "support/Checks.h"
#include "support/QtPrinters.h"

// A fresh directory per test, removed afterwards; paths end without "/".
class ScratchDir {
public:
    ScratchDir();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

QByteArray ReadAll(const QString& path);
void WriteAll(const QString& path, const QByteArray& bytes);

// Writes `image` as a baseline JPEG (4:2:0) through libjpeg at `quality`.
// `lumaSampling`: the luma samples to one chroma sample across and down
// ({2, 2} is 4:2:0, {2, 1} 4:2:2, {1, 1} 4:4:4).
void WriteJpeg(const QString& path, const QImage& image, int quality = 90,
               QSize lumaSampling = {2, 2});

// Writes `image` as a 24-bit uncompressed BMP.
void WriteBmp(const QString& path, const QImage& image);

// The folder of hostile test pictures, empty when it is not there.
QString TestDataDir(const QString& sub);

// Whether a missing folder of hostile test pictures fails the tests that read
// it instead of skipping them: CI sets QUILLET_REQUIRE_TESTDATA.
bool TestDataRequired();
