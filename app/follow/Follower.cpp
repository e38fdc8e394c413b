// SPDX-License-Identifier: MIT
#include "app/follow/Follower.h"

#include <utility>

Follower::Follower(FollowerWorld world, QObject* parent) : QObject(parent), world_(std::move(world))
{
    monitorSettle_.setSingleShot(true);
    monitorSettle_.setInterval(MonitorSettleMs);
    fileSettle_.setSingleShot(true);
    fileSettle_.setInterval(FileSettleMs);
    connect(&monitorSettle_, &QTimer::timeout, this, &Follower::look);
    connect(&fileSettle_, &QTimer::timeout, this, &Follower::look);
    windowPoll_.setSingleShot(true);
    windowPoll_.setInterval(WindowPollMs);
    connect(&windowPoll_, &QTimer::timeout, this, &Follower::look);
}

void Follower::start()
{
    if (world_.outputWritten().date() == world_.today()) composed_ = now();
    look();
}

void Follower::dateMayHaveChanged() { look(); }

void Follower::monitorsMayHaveChanged() { monitorSettle_.start(); }

void Follower::filesMayHaveChanged() { fileSettle_.start(); }

void Follower::windowMayHaveChanged() { look(); }

Follower::Inputs Follower::now() const
{
    return {world_.today(), world_.monitors(), world_.files()};
}

void Follower::look()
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
        if (world_.outputWritten() != outputBeforeWindow_)
            composed_ = current;
        else
            composed_.files = current.files;
    }
    if (current == composed_) return;
    // A failure is not retried until something changes again: the composer
    // writes files of its own, and retrying on their events would spin.
    world_.compose(current.date);
    composed_ = current;
}
