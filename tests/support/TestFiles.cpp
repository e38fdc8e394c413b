// SPDX-License-Identifier: MIT
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <QDir>
#include <QFile>
#include <cstdio>
#include <memory>
#include <vector>

// Writes test inputs to disk and reads results back, reporting trouble through GoogleTest instead
// of return values. In the void writers a failed ASSERT leaves just that function, so the calling
// test runs on with the failure recorded.
ScratchDir::ScratchDir() { EXPECT_TRUE(dir_.isValid()); }

// A file that cannot be opened reads as empty bytes, the same as an empty file; a test that must
// tell them apart checks for existence as well.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

void WriteJpeg(const QString& path, const QImage& image, int quality, QSize lumaSampling)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    // The deleter closes the file on return, after jpeg_finish_compress has flushed its last bytes
    // into it.
    std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(QFile::encodeName(path).constData(), "wb"),
                                              &std::fclose);
    ASSERT_TRUE(out) << path.toStdString();
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out.get());
    cinfo.image_width = static_cast<JDIMENSION>(rgb.width());
    cinfo.image_height = static_cast<JDIMENSION>(rgb.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    // Has to follow jpeg_set_defaults, which sets sampling factors of its own. Chroma keeps its 1
    // x 1, so {2, 1} here gives 4:2:2.
    cinfo.comp_info[0].h_samp_factor = lumaSampling.width();
    cinfo.comp_info[0].v_samp_factor = lumaSampling.height();
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(rgb.constScanLine(static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
}

void WriteBmp(const QString& path, const QImage& image)
{
    ASSERT_TRUE(image.convertToFormat(QImage::Format_RGB32).save(path, "BMP"))
        << path.toStdString();
}

QString TestDataDir(const QString& sub)
{
    const QString dir = QStringLiteral(QUILLET_TESTDATA_DIR) + QLatin1Char('/') + sub;
    return QDir(dir).exists() ? dir : QString();
}

// A variable set to an empty string counts as not set.
bool TestDataRequired() { return !qEnvironmentVariableIsEmpty("QUILLET_REQUIRE_TESTDATA"); }
