// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QString>

// The follower's log, where a person finds why the wallpaper kept an old
// date: one line per redraw that failed, and one when the wallpaper is
// current again, each after its local time. It stays small: past
// LargestFollowerLog bytes it becomes "follower.log.1", replacing the one
// before.
class FollowerLog {
public:
    static constexpr qint64 LargestFollowerLog = 64 * 1024;

    // ~/.cache/quillet/follower.log (under $XDG_CACHE_HOME when set).
    FollowerLog();
    explicit FollowerLog(const QString& path);

    QString path() const { return path_; }

    // Throw QuilletError when the log cannot be written.
    void failed(const QDateTime& when, const QString& text) const;
    void recovered(const QDateTime& when) const;

    // The last line when it tells of a failure not followed by a redraw;
    // empty otherwise, also when there is no log.
    QString lastFailure() const;

private:
    void append(const QDateTime& when, const QString& text) const;

    QString path_;
};
