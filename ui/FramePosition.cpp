// SPDX-License-Identifier: MIT
#include "ui/FramePosition.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "ui/ScreenPlace.h"

namespace {

// How much of the window must lie on a screen for the user to reach it.
constexpr int ReachableSide = 32;

}  // namespace

FramePosition::FramePosition(QWidget* window, QPoint fallback)
    : QObject(window), window_(window), fallback_(fallback)
{
    window_->installEventFilter(this);
}

bool FramePosition::shown() const
{
    // There is no native handle until the window has first been created on the desktop.
    const QWindow* handle = window_->windowHandle();
    return window_->isVisible() && !window_->isMinimized() && handle != nullptr &&
           handle->isExposed();
}

bool FramePosition::onScreen(QPoint position) const
{
    const QRect frame(position, window_->size());
    for (const QScreen* screen : QGuiApplication::screens()) {
        // Each screen is judged alone. An 800 wide window at x = -780 shows 20 pixels on a screen
        // starting at 0 and does not count; at -768 it shows 32 and does.
        const QRect seen = screen->geometry().intersected(frame);
        if (seen.width() >= ReachableSide && seen.height() >= ReachableSide) return true;
    }
    return false;
}

bool FramePosition::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && (event->type() == QEvent::Move || event->type() == QEvent::Show)) {
        const QPoint place = ScreenPlace(*window_);
        if (shown() && onScreen(place)) lastSeen_ = place;
    }
    // The event is only watched; returning true would keep it from the window.
    return false;
}

// Tries the live place, then the last one seen, then the position set on the widget, which covers
// a window never shown.
QPoint FramePosition::position() const
{
    const QPoint place = ScreenPlace(*window_);
    if (shown() && onScreen(place)) return place;
    if (lastSeen_) return *lastSeen_;
    if (onScreen(window_->pos())) return window_->pos();
    return fallback_;
}
