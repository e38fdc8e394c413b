// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

// What the follower asks of the world; tests give their own.
struct FollowerWorld {
    std::function<QDate()> today;
    // A digest of the monitors as a composition would see them.
    std::function<QByteArray()> monitors;
    // A digest of the settings, the note and the picture on disk.
    std::function<QByteArray()> files;
    // Whether Quillet's window is open.
    std::function<bool()> windowOpen;
    // When the output picture was last written; null when there is none.
    std::function<QDateTime()> outputWritten;
    // Whether the desktop shows the output picture now: a desktop that
    // keeps no wallpaper across logins shows nothing after one.
    std::function<bool()> desktopShowsOutput;
    // Composes and sets the wallpaper for `date` as Save & Close would.
    // Throws QuilletError with the reason when it could not.
    std::function<void(const QDate& date)> compose;
    // A redraw failed for the reason `text`, or the wallpaper is current
    // again after one did.
    std::function<void(const QString& text)> failed;
    std::function<void()> recovered;
};

// How long the follower waits, in milliseconds. Tests give shorter ones.
struct FollowerWaits {
    int monitorSettle = 1000;
    int fileSettle = 300;
    int windowPoll = 1000;
    // Before each retry of a redraw that keeps failing; the last repeats.
    QList<int> retries = {5'000, 15'000, 60'000, 300'000, 900'000};
};

// Decides when the wallpaper is out of date. It remembers what the wallpaper
// on the desktop was composed from (the date, the monitors, the settings,
// the note and the picture) and composes again when one of them differs
// from now; each event only makes it look. Monitor changes are looked at
// once they have settled, file changes once the writing is over.
//
// A redraw that fails is tried again after a growing wait, and at once when
// the monitors or the files change; a change of files must differ from what
// the failed try saw, as the composer's own files share their folder and
// their events would otherwise make it spin.
//
// While the window is open it does nothing: the window's Save & Close is
// the user's own act. It looks again every windowPoll until the window has
// closed, as a window's end, a crash included, need not send any event.
// When the window has closed, a wallpaper it composed (the output was
// written meanwhile) is taken as current; after a close without saving, the
// settings and note it left are not put on the wallpaper either, but a date
// or monitors that changed meanwhile are.
class Follower : public QObject {
    Q_OBJECT
public:
    explicit Follower(FollowerWorld world, FollowerWaits waits = {}, QObject* parent = nullptr);

    // The first look: a wallpaper composed today that the desktop shows is
    // taken as current; anything else is composed again.
    void start();

    const FollowerWaits& waits() const { return waits_; }

public Q_SLOTS:
    void dateMayHaveChanged();
    void monitorsMayHaveChanged();
    void filesMayHaveChanged();
    void windowMayHaveChanged();

private:
    struct Inputs {
        QDate date;
        QByteArray monitors;
        QByteArray files;
        bool operator==(const Inputs& other) const
        {
            return date == other.date && monitors == other.monitors && files == other.files;
        }
        bool operator!=(const Inputs& other) const { return !(*this == other); }
    };

    Inputs now() const;
    // `retry`: a failed redraw is tried again even if nothing changed.
    void look(bool retry = false);
    void compose(const Inputs& current);
    void nowCurrent();

    FollowerWorld world_;
    FollowerWaits waits_;
    Inputs composed_;
    bool windowWasOpen_ = false;
    QDateTime outputBeforeWindow_;
    // Set while redraws fail: what the last try saw, and which wait is next.
    bool failing_ = false;
    Inputs tried_;
    int retriesMade_ = 0;
    bool monitorEvent_ = false;
    QTimer monitorSettle_;
    QTimer fileSettle_;
    QTimer windowPoll_;
    QTimer retry_;
};
