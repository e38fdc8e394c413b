// SPDX-License-Identifier: MIT
#include "ui/Skin.h"

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <vector>

#include "compose/note/NoteSheet.h"
#include "compose/note/NoteSheetArt.h"
#include "ui/ScreenPlace.h"
#include "util/QuilletError.h"

namespace {

const QString SkinResource = QStringLiteral(":/quillet/suiSkinForm1.bmp");
const QString DoubleSkinResource = QStringLiteral(":/quillet/suiSkinForm1@2x.png");

QImage LoadSkin(const QString& resource)
{
    const QImage skin = QImage(resource).convertToFormat(QImage::Format_RGB32);
    if (skin.isNull()) throw QuilletError(QStringLiteral("Cannot open file %1").arg(resource));
    return skin;
}

// White is the see-through colour. (In a bitmap made from an image mask,
// the matching pixels are the clear ones.)
QBitmap ShapeOf(const QImage& skin)
{
    return QBitmap::fromImage(skin.createMaskFromColor(qRgb(255, 255, 255), Qt::MaskInColor));
}

bool Whole(double ratio) { return qFuzzyCompare(ratio, 1.0); }

}  // namespace

QImage SkinPictureAt(double ratio)
{
    const QImage plain = LoadSkin(Whole(ratio) ? SkinResource : DoubleSkinResource);
    QImage clear = plain.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < clear.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(clear.scanLine(y));
        for (int x = 0; x < clear.width(); ++x)
            if (row[x] == qRgb(255, 255, 255)) row[x] = qRgba(0, 0, 0, 0);
    }
    const QSize size(qRound(SkinWidth * ratio), qRound(SkinHeight * ratio));
    if (clear.size() == size) return clear;
    // Between 1 x and 2 x the 2 x artwork is shrunk; its outline is then cut
    // where the shrunk edge is at least half covered, so no pixel is half
    // see-through.
    QImage sized = clear.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < sized.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(sized.scanLine(y));
        for (int x = 0; x < sized.width(); ++x)
            row[x] = qAlpha(row[x]) < 128 ? qRgba(0, 0, 0, 0)
                                          : qRgb(qRed(row[x]), qGreen(row[x]), qBlue(row[x]));
    }
    return sized;
}

QImage NoteSheetAt(double ratio)
{
    if (Whole(ratio)) return NoteSheet();
    QImage sheet(qRound(NoteSheetWidth * ratio), qRound(NoteSheetHeight * ratio),
                 QImage::Format_RGB32);
    QPainter painter(&sheet);
    painter.scale(ratio, ratio);
    PaintNoteSheet(painter);
    return sheet;
}

Skin::Skin(QWidget* window) : QObject(window), window_(window), plain_(LoadSkin(SkinResource))
{
    shape_ = ShapeOf(plain_);
    drawAt(window_->devicePixelRatioF());

    // On X11 the window system cuts the window to its shape, with or without
    // a compositor, so the window keeps the screen's own visual. Elsewhere
    // (Wayland) the shape only limits input: the clear surround of a
    // translucent window does the cutting.
    if (!OnX11()) window_->setAttribute(Qt::WA_TranslucentBackground);
    window_->setMask(shape_);
    window_->installEventFilter(this);
}

void Skin::drawAt(double ratio)
{
    ratio_ = ratio;
    if (Whole(ratio)) {
        picture_ = QPixmap::fromImage(plain_);
        picture_.setMask(shape_);
    } else {
        picture_ = QPixmap::fromImage(SkinPictureAt(ratio));
    }
    picture_.setDevicePixelRatio(ratio);
    noteSheet_ = QPixmap::fromImage(NoteSheetAt(ratio));
    noteSheet_.setDevicePixelRatio(ratio);
}

// Qt cuts an X11 window by the shape in window pixels, each one a square of
// device pixels on a scaled screen: the outline then steps in squares
// beside artwork drawn at the finer pixels. The server is given the shape of
// the picture's own pixels instead.
void Skin::shapeAtDevicePixels()
{
    if (!OnX11() || Whole(ratio_)) return;
    xcb_connection_t* connection = X11Connection();
    if (connection == nullptr) return;
    const QImage picture = picture_.toImage();
    std::vector<xcb_rectangle_t> rectangles;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width();) {
            if (qAlpha(row[x]) == 0) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < picture.width() && qAlpha(row[x]) != 0) ++x;
            rectangles.push_back({static_cast<int16_t>(start), static_cast<int16_t>(y),
                                  static_cast<uint16_t>(x - start), 1});
        }
    }
    xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING,
                         XCB_CLIP_ORDERING_Y_SORTED, static_cast<xcb_window_t>(window_->winId()), 0,
                         0, static_cast<uint32_t>(rectangles.size()), rectangles.data());
    xcb_flush(connection);
}

bool Skin::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_) return false;
    switch (event->type()) {
        case QEvent::Show:
            useScreenColours();
            shapeAtDevicePixels();
            break;
        case QEvent::ScreenChangeInternal:
            // Qt has shaped the window again on its new screen by then.
            if (!qFuzzyCompare(window_->devicePixelRatioF(), ratio_)) {
                drawAt(window_->devicePixelRatioF());
                Q_EMIT redrawn();
            }
            if (window_->isVisible()) shapeAtDevicePixels();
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
