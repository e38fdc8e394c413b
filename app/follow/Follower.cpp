// SPDX-License-Identifier: MIT
#include "app/follow/Follower.h"

#include <algorithm>
#include <utility>

#include "util/QuilletError.h"

// Decides when to compose again: every event ends in look(), which compares the present date,
// monitors and files with those last composed. Monitor and file events first wait on single-shot
// timers, so a burst leads to one look. An open window puts composing off and is polled until it
// closes. A failed composition is tried again after growing counts into the list of waits, until a
// look finds the wallpaper current.
Follower::Follower(FollowerWorld world, FollowerWaits waits, QObject* parent)
    : QObject(parent), world_(std::move(world)), waits_(std::move(waits))
{
    // compose() indexes up to size() - 1, so the list must not be empty.
    if (waits_.retries.isEmpty()) waits_.retries = FollowerWaits().retries;
    for (QTimer* timer : {&monitorSettle_, &fileSettle_, &windowPoll_, &retry_})
        timer->setSingleShot(true);
    monitorSettle_.setInterval(waits_.monitorSettle);
    fileSettle_.setInterval(waits_.fileSettle);
    windowPoll_.setInterval(waits_.windowPoll);
    connect(&monitorSettle_, &QTimer::timeout, this, [this] {
        // The monitors a failed try met may be what made it fail.
        look(std::exchange(monitorEvent_, false));
    });
    connect(&fileSettle_, &QTimer::timeout, this, [this] { look(); });
    connect(&windowPoll_, &QTimer::timeout, this, [this] { look(); });
    // Never early, so the schedule is the one the log and the notes tell.
    retry_.setTimerType(Qt::PreciseTimer);
    connect(&retry_, &QTimer::timeout, this, [this] { look(true); });
}

void Follower::start()
{
    // Without both conditions composed_ keeps its initial value for look() to compare with.
    if (world_.outputWritten().date() == world_.today() && world_.desktopShowsOutput())
        composed_ = now();
    look();
}

void Follower::dateMayHaveChanged() { look(); }

void Follower::monitorsMayHaveChanged()
{
    monitorEvent_ = true;
    monitorSettle_.start();
}

void Follower::filesMayHaveChanged() { fileSettle_.start(); }

void Follower::windowMayHaveChanged() { look(); }

Follower::Inputs Follower::now() const
{
    return {world_.today(), world_.monitors(), world_.files()};
}

void Follower::look(bool retry)
{
    if (world_.windowOpen()) {
        if (!windowWasOpen_) outputBeforeWindow_ = world_.outputWritten();
        windowWasOpen_ = true;
        windowPoll_.start();
        return;
    }
    windowPoll_.stop();
    const Inputs current = now();
    if (windowWasOpen_) {
        windowWasOpen_ = false;
        // A new output time means the window composed with the present inputs. Otherwise only the
        // files count as seen, so a changed date or monitor still leads to a composition.
        if (world_.outputWritten() != outputBeforeWindow_)
            composed_ = current;
        else
            composed_.files = current.files;
    }
    if (current == composed_) {
        nowCurrent();
        return;
    }
    // Unchanged inputs that just failed wait for the retry timer; changed ones are tried at once.
    if (failing_ && !retry && current == tried_) return;
    compose(current);
}

void Follower::compose(const Inputs& current)
{
    retry_.stop();
    if (const auto error = CaughtError([&] { world_.compose(current.date); })) {
        failing_ = true;
        tried_ = current;
        // The last wait repeats: with three waits, a sixth failure has retriesMade_ 5 and takes
        // index 2.
        const int wait =
            waits_
                .retries[std::min<int>(retriesMade_, static_cast<int>(waits_.retries.size()) - 1)];
        ++retriesMade_;
        retry_.start(wait);
        world_.failed(*error);
        return;
    }
    composed_ = current;
    nowCurrent();
}

void Follower::nowCurrent()
{
    retry_.stop();
    retriesMade_ = 0;
    if (!std::exchange(failing_, false)) return;
    world_.recovered();
}
