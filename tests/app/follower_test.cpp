// SPDX-License-Identifier: MIT
// The follower's decisions, with a world of the test's own, and what it
// waits on: the midnight timer and the one-per-user lock.

#include "app/follow/Follower.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTimeZone>

#include "app/follow/MidnightTimer.h"
#include "app/instance/InstanceLock.h"
#include "support/TestFiles.h"

namespace {

void RunEventsFor(int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool RunEventsUntil(const std::function<bool()>& done, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Everything the follower looks at, set by the test; every composition is
// recorded by its date.
class FollowerTest : public ::testing::Test {
protected:
    const QDate day = QDate(2026, 12, 16);

    QDate today = day;
    QByteArray monitors = "HDMI-1 0,0 1920x1080 @1";
    QByteArray files = "note 1";
    bool windowOpen = false;
    QDateTime outputWritten = QDateTime(day, QTime(8, 0));
    QList<QDate> composed;

    std::unique_ptr<Follower> MakeFollower()
    {
        auto follower = std::make_unique<Follower>(FollowerWorld{
            [this] { return today; }, [this] { return monitors; }, [this] { return files; },
            [this] { return windowOpen; }, [this] { return outputWritten; },
            [this](const QDate& date) {
                composed.append(date);
                outputWritten = QDateTime(date, QTime(12, 0));
            }});
        follower->start();
        return follower;
    }
};

TEST_F(FollowerTest, AWallpaperOfTodayIsKeptAnOlderOneIsComposedAgain)
{
    const std::pair<QDateTime, QList<QDate>> cases[] = {
        {QDateTime(day, QTime(0, 0, 1)), {}},
        {QDateTime(day.addDays(-1), QTime(23, 59, 59)), {day}},
        {QDateTime(), {day}},  // no output yet
    };
    for (const auto& [written, expected] : cases) {
        SCOPED_TRACE(written.toString(Qt::ISODate).toStdString());
        composed.clear();
        outputWritten = written;
        const auto follower = MakeFollower();
        EXPECT_EQ(composed, expected);
    }
}

TEST_F(FollowerTest, ANewDateIsComposedTheSameDateIsNot)
{
    const auto follower = MakeFollower();
    follower->dateMayHaveChanged();  // a clock set within the day
    EXPECT_TRUE(composed.isEmpty());
    today = day.addDays(1);
    follower->dateMayHaveChanged();
    follower->dateMayHaveChanged();
    EXPECT_EQ(composed, QList<QDate>{day.addDays(1)});
}

TEST_F(FollowerTest, MonitorChangesAreComposedOnceTheyHaveSettled)
{
    const auto follower = MakeFollower();
    // A monitor plugged in sends a burst of events while it comes up.
    monitors = "HDMI-1 0,0 1920x1080 @1\nDP-1 1920,0 2560x1440 @2";
    for (int i = 0; i < 5; ++i) {
        follower->monitorsMayHaveChanged();
        RunEventsFor(Follower::MonitorSettleMs / 5);
    }
    EXPECT_TRUE(composed.isEmpty()) << "composed before the changes settled";
    EXPECT_TRUE(RunEventsUntil([&] { return !composed.isEmpty(); }, 3 * Follower::MonitorSettleMs));
    RunEventsFor(Follower::MonitorSettleMs + 200);
    EXPECT_EQ(composed, QList<QDate>{day});

    // Events that change nothing the composition sees compose nothing.
    follower->monitorsMayHaveChanged();
    RunEventsFor(Follower::MonitorSettleMs + 300);
    EXPECT_EQ(composed.size(), 1);
}

TEST_F(FollowerTest, FileChangesAreComposedWhenTheContentDiffers)
{
    const auto follower = MakeFollower();
    follower->filesMayHaveChanged();  // written again, same bytes
    RunEventsFor(Follower::FileSettleMs + 200);
    EXPECT_TRUE(composed.isEmpty());

    files = "note 2";
    follower->filesMayHaveChanged();
    follower->filesMayHaveChanged();
    EXPECT_TRUE(RunEventsUntil([&] { return !composed.isEmpty(); }, 3 * Follower::FileSettleMs));
    RunEventsFor(Follower::FileSettleMs + 200);
    EXPECT_EQ(composed, QList<QDate>{day});
}

TEST_F(FollowerTest, NothingIsComposedWhileTheWindowIsOpen)
{
    struct Case {
        const char* name;
        bool windowSaves;  // Save & Close, which writes the output
        bool dateChangesMeanwhile;
        QList<int> composedDays;  // days after `day`
    };
    const Case cases[] = {
        {"saved", true, false, {}},
        {"saved after midnight", true, true, {}},
        {"closed without saving", false, false, {}},
        {"closed without saving after midnight", false, true, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        today = day;
        composed.clear();
        outputWritten = QDateTime(day, QTime(8, 0));
        files = "note 1";
        const auto follower = MakeFollower();

        windowOpen = true;
        follower->windowMayHaveChanged();
        files = "note typed in the window";
        follower->filesMayHaveChanged();
        follower->monitorsMayHaveChanged();
        if (c.dateChangesMeanwhile) today = day.addDays(1);
        follower->dateMayHaveChanged();
        RunEventsFor(Follower::MonitorSettleMs + 200);
        EXPECT_TRUE(composed.isEmpty());

        if (c.windowSaves) outputWritten = QDateTime(today, QTime(9, 0));
        windowOpen = false;
        follower->windowMayHaveChanged();
        follower->filesMayHaveChanged();  // what the window wrote as it closed
        RunEventsFor(Follower::FileSettleMs + 200);
        QList<QDate> expected;
        for (const int days : c.composedDays) expected.append(day.addDays(days));
        EXPECT_EQ(composed, expected);
    }
}

// A window that ends, a crash included, need not send any event: the
// follower keeps looking while one is open.
TEST_F(FollowerTest, AWindowThatEndsSilentlyIsFoundClosed)
{
    windowOpen = true;
    const auto follower = MakeFollower();
    today = day.addDays(1);
    follower->dateMayHaveChanged();
    RunEventsFor(Follower::WindowPollMs + 300);
    EXPECT_TRUE(composed.isEmpty());

    windowOpen = false;
    EXPECT_TRUE(RunEventsUntil([&] { return !composed.isEmpty(); }, 3 * Follower::WindowPollMs));
    EXPECT_EQ(composed, QList<QDate>{day.addDays(1)});
}

// The kernel's timer fires at the clock's midnight, not at a polling step.
TEST(MidnightTimer, SignalsJustAfterMidnight)
{
    QElapsedTimer elapsed;
    elapsed.start();
    const QDateTime start(QDate(2026, 12, 16), QTime(23, 59, 59, 200), QTimeZone::utc());
    MidnightTimer timer([&] { return start.addMSecs(elapsed.elapsed()); });
    int signals_ = 0;
    QObject::connect(&timer, &MidnightTimer::dateMayHaveChanged, [&] { ++signals_; });
    RunEventsFor(500);
    EXPECT_EQ(signals_, 0);
    EXPECT_TRUE(RunEventsUntil([&] { return signals_ > 0; }, 3000));
    EXPECT_LT(elapsed.elapsed(), 2000);
    // Re-armed for the next midnight, a day away.
    RunEventsFor(300);
    EXPECT_EQ(signals_, 1);
}

TEST(MidnightTimer, NextMidnightInItsOwnTimeZone)
{
    const QTimeZone berlin("Europe/Berlin");
    const QTimeZone santiago("America/Santiago");
    if (!berlin.isValid() || !santiago.isValid()) GTEST_SKIP() << "no time zone data (tzdata)";
    constexpr qint64 hour = 3600 * 1000;
    const std::pair<QDateTime, qint64> cases[] = {
        {QDateTime(QDate(2026, 12, 16), QTime(23, 59, 59, 750), QTimeZone::utc()), 250},
        {QDateTime(QDate(2026, 12, 16), QTime(0, 0), QTimeZone::utc()), 24 * hour},
        // The day the clocks go forward is 23 hours long, back 25.
        {QDateTime(QDate(2026, 3, 29), QTime(0, 0), berlin), 23 * hour},
        {QDateTime(QDate(2026, 10, 25), QTime(0, 0), berlin), 25 * hour},
        // Santiago skips from 23:59:59 to 01:00: the next day starts at 01:00.
        {QDateTime(QDate(2026, 9, 5), QTime(23, 0), santiago), hour},
    };
    for (const auto& [now, expected] : cases) {
        SCOPED_TRACE(now.toString(Qt::ISODateWithMs).toStdString());
        EXPECT_EQ(MsecsToNextMidnight(now), expected);
    }
}

TEST(FollowerLock, OnlyOneHolderAtATime)
{
    ScratchDir dir;
    const QString name = QStringLiteral("follower");
    {
        const auto first = InstanceLock::TryTake(dir.path(), name);
        const auto second = InstanceLock::TryTake(dir.path(), name);
        EXPECT_TRUE(first.has_value());
        EXPECT_FALSE(second.has_value());
    }
    const auto afterwards = InstanceLock::TryTake(dir.path(), name);
    EXPECT_TRUE(afterwards.has_value());
}

}  // namespace
