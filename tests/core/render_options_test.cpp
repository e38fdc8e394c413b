// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <optional>

#include "app/render/RenderOptions.h"

namespace {

// The monitors --screen names sit side by side from x = 0, in the order
// given, each starting on the column after the one before ends: no column
// shared, none left out.
TEST(RenderOptions, ScreensSitSideBySideWithoutOverlapOrGap)
{
    QString error;
    const std::optional<RenderOptions> options = ParseRenderOptions(
        {"--screen", "800x600", "--screen=1x1", "--screen", "2560x1440@2", "--screen", "1024x768"},
        error);
    ASSERT_TRUE(options) << error.toStdString();
    const QRect expected[] = {
        {0, 0, 800, 600}, {800, 0, 1, 1}, {801, 0, 2560, 1440}, {3361, 0, 1024, 768}};
    ASSERT_EQ(options->screens.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(options->screens[i].geometry, expected[i]) << "screen " << i;
    EXPECT_EQ(options->screens[2].scale, 2);
}

}  // namespace
