// SPDX-License-Identifier: MIT
// The window's artwork at the screen's device pixel ratio: the 2 x skin is
// what the skin's generator draws at twice the pixels, as the 1 x one is at
// its own, and the pictures the window shows at each ratio are whole and
// clear only around the frame.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>

#include "compose/note/NoteSheet.h"
#include "support/RunProgram.h"
#include "support/TestFiles.h"
#include "ui/Skin.h"

namespace {

const QString DrawSkin = QStringLiteral(QUILLET_BINARY_DIR "/tools/artwork/quillet-draw-skin");

}  // namespace

// A change to the generator that leaves an asset behind, or an asset edited
// by hand, shows here.
TEST(SkinArtwork, BothSkinsAreWhatTheGeneratorDraws)
{
    ASSERT_TRUE(QFileInfo(DrawSkin).isExecutable()) << "build quillet-draw-skin first";
    const ScratchDir scratch;
    const struct {
        const char* scale;
        const char* resource;
        QSize size;
    } cases[] = {{"--scale=1", ":/quillet/suiSkinForm1.bmp", {543, 470}},
                 {"--scale=2", ":/quillet/suiSkinForm1@2x.png", {1086, 940}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        const QString drawn = scratch.file(QStringLiteral("skin.png"));
        RunOptions options;
        options.timeoutMs = 120000;
        const ProgramRun run = RunProgram(DrawSkin, {QLatin1String(c.scale), drawn},
                                          QProcessEnvironment::systemEnvironment(), options);
        ASSERT_EQ(run.exitCode, 0) << run.err.constData();
        const QImage asset =
            QImage(QLatin1String(c.resource)).convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(asset.size(), c.size);
        EXPECT_TRUE(QImage(drawn).convertToFormat(QImage::Format_RGB32) == asset);
    }
}

// At every ratio the picture has the window's size in device pixels, the
// 2 x artwork's outline, and no pixel half see-through; between 1 and 2 it
// is the 2 x artwork shrunk, not the 1 x one enlarged.
TEST(SkinArtwork, PictureAtEachRatioIsWholeAndCutCleanly)
{
    const QImage twice(QStringLiteral(":/quillet/suiSkinForm1@2x.png"));
    for (const double ratio : {1.0, 1.25, 1.5, 2.0, 3.0}) {
        SCOPED_TRACE(ratio);
        const QImage picture = SkinPictureAt(ratio);
        ASSERT_EQ(picture.size(), QSize(qRound(543 * ratio), qRound(470 * ratio)));
        qint64 clear = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const int alpha = qAlpha(picture.pixel(x, y));
                ASSERT_TRUE(alpha == 0 || alpha == 255) << x << "," << y;
                clear += alpha == 0 ? 1 : 0;
            }
        // About the share of the window the frame leaves clear.
        const double share = double(clear) / (double(picture.width()) * picture.height());
        EXPECT_GT(share, 0.05);
        EXPECT_LT(share, 0.4);
        // The surround's corners and the painting's middle.
        EXPECT_EQ(qAlpha(picture.pixel(0, picture.height() - 1)), 0);
        EXPECT_EQ(qAlpha(picture.pixel(picture.width() / 2, picture.height() / 2)), 255);
    }
    // At 2 exactly the 2 x artwork, its white made clear.
    const QImage atTwo = SkinPictureAt(2);
    for (int y = 0; y < twice.height(); y += 7)
        for (int x = 0; x < twice.width(); x += 5) {
            const QRgb art = twice.pixel(x, y);
            ASSERT_EQ(atTwo.pixel(x, y),
                      art == qRgb(255, 255, 255) ? qRgba(0, 0, 0, 0) : (art | 0xff000000u))
                << x << "," << y;
        }
}

// The note sheet under the note box at 200 % is drawn at that size; at
// 100 % it is the built-in picture.
TEST(SkinArtwork, NoteSheetAtEachRatio)
{
    EXPECT_TRUE(NoteSheetAt(1) == NoteSheet());
    const QImage atTwo = NoteSheetAt(2);
    ASSERT_EQ(atTwo.size(), QSize(302, 358));
    // The title's letters have detail finer than a sheet pixel: an enlarged
    // 1 x sheet would repeat every pixel in 2 x 2 blocks.
    int blocksWithDetail = 0;
    for (int y = 0; y < 40; y += 2)
        for (int x = 0; x < 200; x += 2)
            if (atTwo.pixel(x, y) != atTwo.pixel(x + 1, y) ||
                atTwo.pixel(x, y) != atTwo.pixel(x, y + 1))
                ++blocksWithDetail;
    EXPECT_GT(blocksWithDetail, 50);
}
