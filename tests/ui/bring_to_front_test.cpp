// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include "ui/BringToFront.h"

namespace {

// Minimises a plain and a maximised window and checks that BringToFront clears the minimised state
// alone, so the maximised one returns maximised. Activation comes from the window system, hence
// the wait of up to two seconds.
TEST(BringToFront, RestoresAMinimisedWindowAsItWasAndActivatesIt)
{
    for (const Qt::WindowStates before :
         {Qt::WindowStates(Qt::WindowMinimized), Qt::WindowMinimized | Qt::WindowMaximized}) {
        QWidget window;
        window.resize(200, 100);
        window.setWindowState(before);
        window.show();
        ASSERT_TRUE(window.isMinimized());

        BringToFront(window);

        EXPECT_FALSE(window.isMinimized());
        EXPECT_EQ(window.isMaximized(), before.testFlag(Qt::WindowMaximized));
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window, 2000));
    }
}

}  // namespace
