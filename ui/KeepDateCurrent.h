// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>

class QAction;
class QLabel;
class QMenu;
class QWidget;
class WindowServices;

// The window's "Keep Date Current": its menu item, which shows whether the
// follower is on and, where it may not be set up, why not; turning it on
// and off; the first Save & Close turning it on; and, from the follower's
// log, a line on the window when its last redraw failed.
class KeepDateCurrent : public QObject {
    Q_OBJECT
public:
    // `item` is the menu item in `menu`; the line goes on `window`;
    // `followerProgram` is the quillet-render the follower runs.
    KeepDateCurrent(QWidget* window, QMenu* menu, QAction* item, WindowServices& services,
                    QString followerProgram);

    // The follower's last failure, when it has not redrawn since; hidden
    // when there is none.
    QLabel* failureLine() const { return failureLine_; }

    // The menu item clicked.
    void clicked();
    // After a Save & Close the user made: on unless they turned it off.
    void saved();

private:
    void showState();
    void turnOn();

    QWidget* window_;
    QAction* item_;
    WindowServices& services_;
    QString program_;
    QLabel* failureLine_;
};
