// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "app/instance/InstanceLock.h"
#include "support/LockHolder.h"
#include "support/TestFiles.h"

namespace {

const QString Window = WindowLockName;
const QString Follower = QStringLiteral("follower");

}  // namespace

// One holder at a time, a second open in the same process included; asking
// takes nothing; each name is a lock of its own; giving it up frees it.
TEST(InstanceLock, OneHolderAtATime)
{
    const ScratchDir dir;
    EXPECT_FALSE(InstanceLock::IsHeld(dir.path(), Window));
    std::optional<InstanceLock> first = InstanceLock::TryTake(dir.path(), Window);
    ASSERT_TRUE(first);
    EXPECT_TRUE(InstanceLock::IsHeld(dir.path(), Window));
    EXPECT_FALSE(InstanceLock::TryTake(dir.path(), Window));
    EXPECT_TRUE(InstanceLock::IsHeld(dir.path(), Window)) << "a failed take leaves it held";

    std::optional<InstanceLock> follower = InstanceLock::TryTake(dir.path(), Follower);
    EXPECT_TRUE(follower);

    std::optional<InstanceLock> moved = std::move(first);
    first.reset();
    EXPECT_TRUE(InstanceLock::IsHeld(dir.path(), Window)) << "moving keeps it";
    moved.reset();
    EXPECT_FALSE(InstanceLock::IsHeld(dir.path(), Window));
    EXPECT_TRUE(InstanceLock::TryTake(dir.path(), Window));
    EXPECT_TRUE(InstanceLock::IsHeld(dir.path(), Follower));
}

// A holder that is killed, however hard, frees the lock with its end.
TEST(InstanceLock, AKilledHolderFreesIt)
{
    const ScratchDir dir;
    LockHolder holder(dir.path(), Window);
    ASSERT_TRUE(holder.holds());
    EXPECT_TRUE(InstanceLock::IsHeld(dir.path(), Window));
    EXPECT_FALSE(InstanceLock::TryTake(dir.path(), Window));

    holder.release();
    EXPECT_FALSE(InstanceLock::IsHeld(dir.path(), Window));
    EXPECT_TRUE(InstanceLock::TryTake(dir.path(), Window));
}

TEST(InstanceLock, UnopenableLockFileRaises)
{
    const ScratchDir dir;
    const QString missing = dir.file(QStringLiteral("missing"));
    EXPECT_EQ(ErrorOf([&] { InstanceLock::TryTake(missing, Window); }),
              QStringLiteral("Cannot open file %1/window.lock").arg(missing));
}
