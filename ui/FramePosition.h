// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPoint>
#include <optional>

class QWidget;

// Where the window last stood on a screen, for the settings to keep. A window
// manager may report the window at 0,0 while it takes it down, and may pull a
// window placed off every screen back into view: the place kept is the last
// one seen while the window was shown and on a screen.
class FramePosition : public QObject {
    Q_OBJECT

public:
    // Follows the moves of `window`; `fallback` is kept when the window
    // never stood on a screen.
    FramePosition(QWidget* window, QPoint fallback);

    QPoint position() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool shown() const;
    bool onScreen(QPoint position) const;

    QWidget* window_;
    QPoint fallback_;
    std::optional<QPoint> lastSeen_;
};
