// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <functional>

// What the follower asks of the world; tests give their own.
struct FollowerWorld {
    std::function<QDate()> today;
    // A digest of the monitors as a composition would see them.
    std::function<QByteArray()> monitors;
    // A digest of the settings and the note on disk.
    std::function<QByteArray()> files;
    // Whether Quillet's window is open.
    std::function<bool()> windowOpen;
    // When the output picture was last written; null when there is none.
    std::function<QDateTime()> outputWritten;
    // Composes and sets the wallpaper for `date` as Save & Close would; a
    // failure is the composer's to report.
    std::function<void(const QDate& date)> compose;
};

// Decides when the wallpaper is out of date. It remembers what the wallpaper
// on the desktop was composed from (the date, the monitors, the settings and
// the note) and composes again when one of them differs from now; each
// event only makes it look. Monitor changes are looked at once they have
// settled, file changes once the writing is over.
//
// While the window is open it does nothing: the window's Save & Close is
// the user's own act. It looks again every WindowPollMs until the window
// has closed, as a window's end, a crash included, need not send any event.
// When the window has closed, a wallpaper it composed (the output was
// written meanwhile) is taken as current; after a close without saving, the
// settings and note it left are not put on the wallpaper either, but a date
// or monitors that changed meanwhile are.
class Follower : public QObject {
    Q_OBJECT
public:
    static constexpr int MonitorSettleMs = 1000;
    static constexpr int FileSettleMs = 300;
    static constexpr int WindowPollMs = 1000;

    explicit Follower(FollowerWorld world, QObject* parent = nullptr);

    // The first look: a wallpaper composed today is taken as current,
    // anything older is composed again.
    void start();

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
    };

    Inputs now() const;
    void look();

    FollowerWorld world_;
    Inputs composed_;
    bool windowWasOpen_ = false;
    QDateTime outputBeforeWindow_;
    QTimer monitorSettle_;
    QTimer fileSettle_;
    QTimer windowPoll_;
};
