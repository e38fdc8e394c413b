// SPDX-License-Identifier: MIT
#include "ui/Skin.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <memory>

#include "ui/ScreenPlace.h"
#include "util/QuilletError.h"

namespace {

const QString SkinResource = QStringLiteral(":/quillet/suiSkinForm1.bmp");

}  // namespace

Skin::Skin(QWidget* window) : QObject(window), window_(window)
{
    const QImage skin = QImage(SkinResource).convertToFormat(QImage::Format_RGB32);
    if (skin.isNull()) throw QuilletError(QStringLiteral("Cannot open file %1").arg(SkinResource));
    // White is the see-through colour. (In a bitmap made from an image mask,
    // the matching pixels are the clear ones.)
    shape_ = QBitmap::fromImage(skin.createMaskFromColor(qRgb(255, 255, 255), Qt::MaskInColor));
    picture_ = QPixmap::fromImage(skin);
    picture_.setMask(shape_);

    // On X11 the window system cuts the window to its shape, with or without
    // a compositor, so the window keeps the screen's own visual. Elsewhere
    // (Wayland) the shape only limits input: the clear surround of a
    // translucent window does the cutting.
    if (!OnX11()) window_->setAttribute(Qt::WA_TranslucentBackground);
    window_->setMask(shape_);
    window_->installEventFilter(this);
}

bool Skin::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_) return false;
    switch (event->type()) {
        case QEvent::Show:
            useScreenColours();
            break;
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                press(static_cast<QMouseEvent*>(event));
                return true;
            }
            break;
        case QEvent::MouseMove: {
            const auto* move = static_cast<QMouseEvent*>(event);
            if (dragOffset_ && (move->buttons() & Qt::LeftButton)) {
                window_->move(move->globalPosition().toPoint() - *dragOffset_);
                return true;
            }
            break;
        }
        case QEvent::MouseButtonRelease:
            dragOffset_.reset();
            break;
        default:
            break;
    }
    return false;
}

void Skin::press(QMouseEvent* event)
{
    // On X11 the window follows the mouse itself: a window manager asked to
    // move it (openbox) can take the press for window coordinates and throw
    // the window as far again as it stood from the screen's corner. Elsewhere
    // only the compositor can move it.
    QWindow* handle = window_->windowHandle();
    if (OnX11() || handle == nullptr || !handle->startSystemMove())
        dragOffset_ = event->globalPosition().toPoint() - ScreenPlace(*window_);
}

// Qt gives every X11 window a colormap of its own. Programs that read the
// screen window by window (xwd, and screen grabbers built the same way) then
// take each window's whole rectangle, shape or not, and the desktop around
// the frame comes out black. With the screen's visual, the screen's own
// colormap is the same colours, and such readers take the screen as it is.
void Skin::useScreenColours()
{
    if (!OnX11()) return;
    xcb_connection_t* connection = X11Connection();
    if (connection == nullptr) return;
    const auto window = static_cast<xcb_window_t>(window_->winId());
    const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&free)> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window),
                                        nullptr),
        &free);
    if (!attributes) return;
    for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection)); screens.rem;
         xcb_screen_next(&screens)) {
        const xcb_screen_t* screen = screens.data;
        if (screen->root_visual != attributes->visual) continue;
        if (attributes->colormap == screen->default_colormap) return;
        const uint32_t colormap = screen->default_colormap;
        xcb_change_window_attributes(connection, window, XCB_CW_COLORMAP, &colormap);
        xcb_flush(connection);
        return;
    }
}
