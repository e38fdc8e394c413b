// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "compose/picture/PictureDraw.h"
#include "compose/picture/PlacePicture.h"
#include "support/TestFiles.h"
#include "util/QuilletError.h"

namespace {

struct Outcome {
    int drawn = 0;
    int refused = 0;
};

// Every file must either be drawn or refused with its format's own error;
// a crash, a hang or any other error fails.
Outcome DrawEach(const QStringList& paths, const QString& formatError)
{
    Outcome outcome;
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        QImage canvas(WallCanvasWidth, WallCanvasHeight, QImage::Format_RGB32);
        canvas.fill(Qt::black);
        try {
            DrawPictureFile(path, canvas);
            ++outcome.drawn;
        } catch (const QuilletError& e) {
            EXPECT_TRUE(e.text().startsWith(formatError)) << e.text().toStdString();
            ++outcome.refused;
        }
    }
    return outcome;
}

QStringList FilesIn(const QString& dir, const QString& pattern)
{
    QStringList paths;
    for (const QFileInfo& info : QDir(dir).entryInfoList({pattern}, QDir::Files, QDir::Name))
        paths << info.filePath();
    return paths;
}

}  // namespace

TEST(HostilePictures, BitmapSuiteIsDrawnOrRefusedCleanly)
{
    const QString suite = TestDataDir(QStringLiteral("bmpsuite"));
    if (suite.isEmpty()) {
        ASSERT_FALSE(TestDataRequired()) << "no bmpsuite test pictures in " QUILLET_TESTDATA_DIR;
        GTEST_SKIP() << "no bmpsuite test pictures";
    }
    const QString notBitmap = QStringLiteral("Bitmap image is not valid");

    // The good ones are ordinary bitmaps: every one must be drawn.
    const QStringList good = FilesIn(suite + QStringLiteral("/g"), QStringLiteral("*.bmp"));
    ASSERT_FALSE(good.isEmpty());
    const Outcome goodOutcome = DrawEach(good, notBitmap);
    EXPECT_EQ(goodOutcome.refused, 0);

    QStringList odd = FilesIn(suite + QStringLiteral("/q"), QStringLiteral("*.bmp"));
    odd << FilesIn(suite + QStringLiteral("/b"), QStringLiteral("*.bmp"));
    const Outcome oddOutcome = DrawEach(odd, notBitmap);
    EXPECT_EQ(oddOutcome.drawn + oddOutcome.refused, odd.size());
}

TEST(HostilePictures, DamagedJpegsAreDrawnOrRefusedCleanly)
{
    const QString dir = TestDataDir(QStringLiteral("badjpeg"));
    if (dir.isEmpty()) {
        ASSERT_FALSE(TestDataRequired())
            << "no damaged JPEG test pictures in " QUILLET_TESTDATA_DIR;
        GTEST_SKIP() << "no damaged JPEG test pictures";
    }
    const QStringList files = FilesIn(dir, QStringLiteral("*.jpg"));
    ASSERT_FALSE(files.isEmpty());
    const Outcome outcome = DrawEach(files, QStringLiteral("JPEG error #"));
    EXPECT_GT(outcome.refused, 0);
}
