// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <ostream>

#include "compose/picture/PlacePicture.h"

namespace {

struct PlacementCase {
    int w, h;
    PictureRect expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.w << "x" << c.h; }

class PlacePictureTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PlacePictureTest, FitsPictureOntoCanvas)
{
    const PlacementCase c = GetParam();
    const PictureRect r = PlacePicture(c.w, c.h);
    EXPECT_EQ(r, c.expected) << c.w << "x" << c.h << " -> (" << r.left << ", " << r.top << ", "
                             << r.width << ", " << r.height << ")";
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PlacePictureTest,
    ::testing::Values(
        // large: scaled to the canvas height, left-aligned
        PlacementCase{1600, 1200, {0, 0, 1024, 768}}, PlacementCase{1280, 1024, {0, 0, 960, 768}},
        PlacementCase{1920, 1080, {0, 0, 1365, 768}}, PlacementCase{1024, 768, {0, 0, 1024, 768}},
        // tall: to the height, centred
        PlacementCase{600, 900, {256, 0, 512, 768}},
        // the product is truncated with a 64-bit mantissa: 384 if rounded to double first
        PlacementCase{385, 770, {320, 0, 383, 768}},
        // wide: to the width, centred vertically
        PlacementCase{2048, 600, {0, 234, 1024, 300}},
        // small and the two boundary shapes: unscaled, centred
        PlacementCase{800, 600, {112, 84, 800, 600}}, PlacementCase{1024, 500, {0, 134, 1024, 500}},
        PlacementCase{700, 768, {162, 0, 700, 768}}, PlacementCase{1, 1, {511, 383, 1, 1}},
        // extreme shapes stay well defined
        PlacementCase{1, 100000, {512, 0, 0, 768}}, PlacementCase{100000, 1, {0, 384, 1024, 0}}));

}  // namespace
