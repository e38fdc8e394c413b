// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <utility>

#include "app/instance/InstanceLock.h"
#include "support/TestFiles.h"

namespace {

const QString Window = WindowLockName;
const QString Follower = QStringLiteral("follower");

// A process of its own holding `name` until it is killed; its pid, or -1
// when it could not take the lock.
pid_t HoldInAnotherProcess(const QString& directory, const QString& name)
{
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        const std::optional<InstanceLock> lock = InstanceLock::TryTake(directory, name);
        const char answer = lock ? 1 : 0;
        if (::write(ready[1], &answer, 1) != 1 || !lock) ::_exit(1);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char answer = 0;
    pollfd wait = {ready[0], POLLIN, 0};
    const bool taken = ::poll(&wait, 1, 20000) == 1 && ::read(ready[0], &answer, 1) == 1 && answer;
    ::close(ready[0]);
    if (taken) return child;
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return -1;
}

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
    const pid_t holder = HoldInAnotherProcess(dir.path(), Window);
    ASSERT_GT(holder, 0);
    EXPECT_TRUE(InstanceLock::IsHeld(dir.path(), Window));
    EXPECT_FALSE(InstanceLock::TryTake(dir.path(), Window));

    ASSERT_EQ(::kill(holder, SIGKILL), 0);
    ASSERT_EQ(::waitpid(holder, nullptr, 0), holder);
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
