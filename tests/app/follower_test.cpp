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
#include "util/QuilletError.h"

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
// recorded by its date. The follower waits tens of milliseconds, not its
// own seconds.
class FollowerTest : public ::testing::Test {
protected:
    const QDate day = QDate(2026, 12, 16);
    const FollowerWaits waits{100, 20, 50, {40, 80, 160}};

    QDate today = day;
    QByteArray monitors = "HDMI-1 0,0 1920x1080 @1";
    QByteArray files = "note 1";
    bool windowOpen = false;
    QDateTime outputWritten = QDateTime(day, QTime(8, 0));
    bool desktopShows = true;
    // While set, a composition fails with this text.
    QString failure;
    QList<QDate> composed;
    QList<qint64> tries;  // when each composition was tried, failed or not
    QStringList failures;
    int recoveries = 0;
    QElapsedTimer clock;

    std::unique_ptr<Follower> MakeFollower(const FollowerWaits& given = {})
    {
        clock.start();
        auto follower = std::make_unique<Follower>(
            FollowerWorld{[this] { return today; }, [this] { return monitors; },
                          [this] { return files; }, [this] { return windowOpen; },
                          [this] { return outputWritten; }, [this] { return desktopShows; },
                          [this](const QDate& date) {
                              tries.append(clock.elapsed());
                              if (!failure.isEmpty()) throw QuilletError(failure);
                              composed.append(date);
                              outputWritten = QDateTime(date, QTime(12, 0));
                          },
                          [this](const QString& text) { failures.append(text); },
                          [this] { ++recoveries; }},
            given.retries == FollowerWaits().retries ? waits : given);
        follower->start();
        return follower;
    }
};

TEST_F(FollowerTest, AWallpaperOfTodayOnTheDesktopIsKeptAnyOtherIsComposedAgain)
{
    struct Case {
        const char* name;
        QDateTime written;
        bool shown;
        QList<QDate> expected;
    };
    const Case cases[] = {
        {"today's, shown", QDateTime(day, QTime(0, 0, 1)), true, {}},
        {"yesterday's", QDateTime(day.addDays(-1), QTime(23, 59, 59)), true, {day}},
        {"none yet", QDateTime(), true, {day}},
        // A desktop that keeps no wallpaper across a login (sway, the bare
        // X11 root) shows nothing after one, today's picture or not.
        {"today's, not shown", QDateTime(day, QTime(0, 0, 1)), false, {day}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        composed.clear();
        outputWritten = c.written;
        desktopShows = c.shown;
        const auto follower = MakeFollower();
        EXPECT_EQ(composed, c.expected);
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
        RunEventsFor(waits.monitorSettle / 5);
    }
    EXPECT_TRUE(composed.isEmpty()) << "composed before the changes settled";
    EXPECT_TRUE(RunEventsUntil([&] { return !composed.isEmpty(); }, 5000));
    RunEventsFor(waits.monitorSettle + 200);
    EXPECT_EQ(composed, QList<QDate>{day});

    // Events that change nothing the composition sees compose nothing.
    follower->monitorsMayHaveChanged();
    RunEventsFor(waits.monitorSettle + 300);
    EXPECT_EQ(composed.size(), 1);
}

TEST_F(FollowerTest, FileChangesAreComposedWhenTheContentDiffers)
{
    const auto follower = MakeFollower();
    follower->filesMayHaveChanged();  // written again, same bytes
    RunEventsFor(waits.fileSettle + 200);
    EXPECT_TRUE(composed.isEmpty());

    files = "note 2";
    follower->filesMayHaveChanged();
    follower->filesMayHaveChanged();
    EXPECT_TRUE(RunEventsUntil([&] { return !composed.isEmpty(); }, 5000));
    RunEventsFor(waits.fileSettle + 200);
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
        RunEventsFor(waits.monitorSettle + 200);
        EXPECT_TRUE(composed.isEmpty());

        if (c.windowSaves) outputWritten = QDateTime(today, QTime(9, 0));
        windowOpen = false;
        follower->windowMayHaveChanged();
        follower->filesMayHaveChanged();  // what the window wrote as it closed
        RunEventsFor(waits.fileSettle + 200);
        QList<QDate> expected;
        for (const int days : c.composedDays) expected.append(day.addDays(days));
        EXPECT_EQ(composed, expected);
    }
}

// A redraw that fails is tried again after each wait of the schedule in
// turn, the last one repeating, until one succeeds; the failures are told
// each time, the recovery once.
TEST_F(FollowerTest, AFailedRedrawIsRetriedAfterGrowingWaits)
{
    outputWritten = QDateTime();  // the first wallpaper is the one to fail
    failure = QStringLiteral("Cannot open file /media/pictures/sea.jpg: no such file");
    const auto follower = MakeFollower();
    ASSERT_EQ(tries.size(), 1);
    ASSERT_TRUE(RunEventsUntil([&] { return tries.size() == 5; }, 5000));
    const QList<int> scheduled = {40, 80, 160, 160};
    for (int i = 0; i < scheduled.size(); ++i)
        EXPECT_GE(tries[i + 1] - tries[i], scheduled[i]) << "retry " << i + 1;
    EXPECT_EQ(failures.size(), tries.size());
    EXPECT_EQ(failures.first(), failure);
    EXPECT_EQ(recoveries, 0);
    EXPECT_TRUE(composed.isEmpty());

    failure.clear();
    ASSERT_TRUE(RunEventsUntil([&] { return !composed.isEmpty(); }, 2000));
    EXPECT_EQ(composed, QList<QDate>{day});
    EXPECT_EQ(recoveries, 1);
    // Current again: nothing more is tried.
    const auto triedSoFar = tries.size();
    RunEventsFor(400);
    EXPECT_EQ(tries.size(), triedSoFar);
}

// While it fails, a change of the files or the monitors is tried at once,
// not at the next retry; file events that change nothing (the composer's
// own files in the same folder) wait for it.
TEST_F(FollowerTest, AChangeWhileFailingIsTriedAtOnce)
{
    struct Case {
        const char* name;
        std::function<void(Follower&)> change;
        int triesExpected;
        int redrawn;
    };
    const Case cases[] = {
        {"the note changed",
         [this](Follower& f) {
             files = "note 2";
             f.filesMayHaveChanged();
         },
         2, 0},
        {"the picture came back",
         [this](Follower& f) {
             files = "note 1, picture there";
             failure.clear();
             f.filesMayHaveChanged();
         },
         2, 1},
        {"a monitor came up", [](Follower& f) { f.monitorsMayHaveChanged(); }, 2, 0},
        {"the composer wrote its own files", [](Follower& f) { f.filesMayHaveChanged(); }, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tries.clear();
        composed.clear();
        files = "note 1";
        outputWritten = QDateTime();
        failure = QStringLiteral("Could not set the desktop wallpaper (no desktop yet)");
        // The first retry would come long after the test.
        const auto follower = MakeFollower({100, 20, 50, {600'000}});
        ASSERT_EQ(tries.size(), 1);
        c.change(*follower);
        RunEventsFor(waits.monitorSettle + 200);
        EXPECT_EQ(tries.size(), c.triesExpected);
        EXPECT_EQ(composed.size(), c.redrawn);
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
    RunEventsFor(waits.windowPoll + 300);
    EXPECT_TRUE(composed.isEmpty());

    windowOpen = false;
    EXPECT_TRUE(RunEventsUntil([&] { return !composed.isEmpty(); }, 5000));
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
