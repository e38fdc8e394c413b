// SPDX-License-Identifier: MIT
#include "desktop/RootWindowWallpaper.h"

#include <QPainter>
#include <QtEndian>
#include <algorithm>
#include <utility>

#include "desktop/DesktopFailure.h"
#include "desktop/DesktopMonitors.h"
#include "desktop/X11Monitors.h"
#include "desktop/XcbConnection.h"
#include "persist/WallSettings.h"

namespace {

// How the root window's depth lays out a pixel, from the connection setup.
struct PixelLayout {
    QImage::Format format = QImage::Format_Invalid;
    bool swapBytes = false;
};

PixelLayout RootPixelLayout(const XcbConnection& x)
{
    const xcb_setup_t* setup = xcb_get_setup(x.get());
    const xcb_screen_t* screen = x.screen();
    int bitsPerPixel = 0;
    int scanlinePad = 0;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem;
         xcb_format_next(&formats)) {
        if (formats.data->depth == screen->root_depth) {
            bitsPerPixel = formats.data->bits_per_pixel;
            scanlinePad = formats.data->scanline_pad;
        }
    }
    const xcb_visualtype_t* visual = nullptr;
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem && !visual;
         xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
             xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == screen->root_visual) {
                visual = visuals.data;
                break;
            }
        }
    }
    PixelLayout layout;
    if (!visual || scanlinePad != 32) return layout;
    if (bitsPerPixel == 32 && visual->red_mask == 0xff0000 && visual->green_mask == 0xff00 &&
        visual->blue_mask == 0xff)
        layout.format = QImage::Format_RGB32;
    else if (bitsPerPixel == 16 && visual->red_mask == 0xf800 && visual->green_mask == 0x7e0 &&
             visual->blue_mask == 0x1f)
        layout.format = QImage::Format_RGB16;
    const bool serverLittleEndian = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    layout.swapBytes = serverLittleEndian != (Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
    return layout;
}

QImage InServerLayout(const QImage& image, const PixelLayout& layout)
{
    QImage pixels = image.convertToFormat(layout.format);
    if (!layout.swapBytes) return pixels;
    for (int y = 0; y < pixels.height(); ++y) {
        uchar* line = pixels.scanLine(y);
        if (layout.format == QImage::Format_RGB32)
            qbswap<4>(line, pixels.width(), line);
        else
            qbswap<2>(line, pixels.width(), line);
    }
    return pixels;
}

// Sends the pixels to `at` in strips that each fit into one request.
void UploadPixels(XcbConnection& x, xcb_pixmap_t pixmap, const QImage& pixels, QPoint at)
{
    const xcb_gcontext_t gc = xcb_generate_id(x.get());
    xcb_create_gc(x.get(), gc, pixmap, 0, nullptr);
    const xcb_setup_t* setup = xcb_get_setup(x.get());
    const qsizetype requestBytes = qsizetype(setup->maximum_request_length) * 4 - 32;
    const int stride = static_cast<int>(pixels.bytesPerLine());
    const int rowsPerRequest = std::max(1, static_cast<int>(requestBytes / stride));
    for (int y = 0; y < pixels.height(); y += rowsPerRequest) {
        const int rows = std::min(rowsPerRequest, pixels.height() - y);
        xcb_put_image(x.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc,
                      static_cast<uint16_t>(pixels.width()), static_cast<uint16_t>(rows),
                      static_cast<int16_t>(at.x()), static_cast<int16_t>(at.y() + y), 0,
                      x.screen()->root_depth, static_cast<uint32_t>(rows * stride),
                      pixels.constScanLine(y));
    }
    xcb_free_gc(x.get(), gc);
}

void FillBlack(XcbConnection& x, xcb_pixmap_t pixmap, QSize size)
{
    const xcb_gcontext_t gc = xcb_generate_id(x.get());
    const uint32_t black[] = {x.screen()->black_pixel};
    xcb_create_gc(x.get(), gc, pixmap, XCB_GC_FOREGROUND, black);
    const xcb_rectangle_t all = {0, 0, static_cast<uint16_t>(size.width()),
                                 static_cast<uint16_t>(size.height())};
    xcb_poly_fill_rectangle(x.get(), pixmap, gc, 1, &all);
    xcb_free_gc(x.get(), gc);
}

// Whether each monitor's picture was made for it, at its size, on the root:
// then every style shows it as it is, and it can go to the server unchanged.
bool EachPictureFitsItsMonitor(const std::vector<PlacedPicture>& placed, QSize rootSize)
{
    const QRect root(QPoint(0, 0), rootSize);
    return std::all_of(placed.begin(), placed.end(), [&](const PlacedPicture& own) {
        return own.picture.size() == own.monitor.size() && root.contains(own.monitor);
    });
}

// The pixmap a property names, 0 when it is not set.
xcb_pixmap_t PixmapProperty(XcbConnection& x, xcb_atom_t property)
{
    const auto cookie =
        xcb_get_property(x.get(), 0, x.screen()->root, property, XCB_ATOM_PIXMAP, 0, 1);
    const auto answer = x.reply<xcb_get_property_reply_t>(cookie.sequence);
    if (!answer || answer->type != XCB_ATOM_PIXMAP || answer->format != 32 ||
        xcb_get_property_value_length(answer.get()) != 4)
        return 0;
    return *static_cast<const xcb_pixmap_t*>(xcb_get_property_value(answer.get()));
}

void SetPixmapProperty(XcbConnection& x, xcb_atom_t property, xcb_pixmap_t pixmap)
{
    xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, x.screen()->root, property, XCB_ATOM_PIXMAP,
                        32, 1, &pixmap);
}

// What each monitor shows: its own picture where one was composed for it
// (found by name, else by place), else the largest monitor's, else the
// picture at `imagePath` for every monitor. A display whose monitors RandR
// cannot list is one monitor. The pictures are shared, not copied: once
// `pictures` is gone the placed ones are their only holders.
std::vector<PlacedPicture> PicturesByMonitor(MonitorPictures pictures, const QString& imagePath,
                                             const Monitors& listed, QSize rootSize)
{
    Monitors monitors = listed;
    if (monitors.empty()) {
        for (const MonitorPicture& own : pictures) monitors.push_back(own.monitor);
    }
    if (monitors.empty()) monitors.push_back(Monitor{QString(), QRect(QPoint(0, 0), rootSize), 1});
    const MonitorPicture* largest = LargestMonitorPicture(pictures);
    const QImage everywhere = largest ? largest->pixels : QImage(imagePath);
    std::vector<PlacedPicture> placed;
    for (const Monitor& monitor : monitors) {
        const MonitorPicture* own = nullptr;
        for (const MonitorPicture& candidate : pictures) {
            if (!candidate.monitor.name.isEmpty() && candidate.monitor.name == monitor.name)
                own = &candidate;
        }
        for (const MonitorPicture& candidate : pictures) {
            if (!own && candidate.monitor.geometry == monitor.geometry) own = &candidate;
        }
        QImage image = own ? own->pixels : everywhere;
        if (image.isNull()) throw DesktopFailure(QStringLiteral("the picture cannot be read back"));
        placed.push_back({monitor.geometry, std::move(image)});
    }
    return placed;
}

// The root window of `rootSize`, black where no monitor is, with each
// monitor's picture in it: centred at its own size, tiled from the monitor's
// top left corner, stretched over the monitor, or (Full Screen Display)
// scaled to cover it keeping its proportions, centred. Style -1 stretches:
// the composed wallpaper is made to fill a screen. Each picture is let go
// as soon as it is drawn.
QImage RootBackground(QSize rootSize, std::vector<PlacedPicture> monitors, int style)
{
    QImage canvas(rootSize, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    for (PlacedPicture& placed : monitors) {
        const QRect monitor = placed.monitor;
        // Let go once drawn, so the root and every picture are never all held at once.
        const QImage picture = std::exchange(placed.picture, QImage());
        if (monitor.isEmpty() || picture.isNull()) continue;
        painter.setClipRect(monitor);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        switch (style) {
            case CenterDisplay:
                painter.drawImage(monitor.x() + (monitor.width() - picture.width()) / 2,
                                  monitor.y() + (monitor.height() - picture.height()) / 2, picture);
                break;
            case TileDisplay:
                painter.drawTiledPixmap(monitor, QPixmap::fromImage(picture));
                break;
            case FullScreenDisplay: {
                // Scaled to cover the monitor, centred, the overflow cut off;
                // a picture made for this monitor is drawn as it is.
                const QSize covering =
                    picture.size().scaled(monitor.size(), Qt::KeepAspectRatioByExpanding);
                const QRect target(monitor.x() + (monitor.width() - covering.width()) / 2,
                                   monitor.y() + (monitor.height() - covering.height()) / 2,
                                   covering.width(), covering.height());
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(target, picture);
                break;
            }
            default:
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(monitor, picture);
                break;
        }
    }
    return canvas;
}

}  // namespace

void ApplyRootWindowWallpaper(WallpaperTarget target)
{
    const QString display = target.environment.value(QStringLiteral("DISPLAY"));
    XcbConnection x(display);
    const xcb_screen_t* screen = x.screen();
    const PixelLayout layout = RootPixelLayout(x);
    if (layout.format == QImage::Format_Invalid)
        throw DesktopFailure(
            QStringLiteral("the X display %1 has a colour depth we cannot draw in (%2 bits)")
                .arg(display)
                .arg(screen->root_depth));
    const QSize rootSize(screen->width_in_pixels, screen->height_in_pixels);
    std::vector<PlacedPicture> placed = PicturesByMonitor(
        std::move(target.pictures), target.imagePath, X11Monitors(display), rootSize);

    const xcb_atom_t rootPixmapAtom = x.atom("_XROOTPMAP_ID");
    const xcb_atom_t esetrootAtom = x.atom("ESETROOT_PMAP_ID");

    const xcb_pixmap_t pixmap = xcb_generate_id(x.get());
    xcb_create_pixmap(x.get(), screen->root_depth, pixmap, screen->root,
                      static_cast<uint16_t>(rootSize.width()),
                      static_cast<uint16_t>(rootSize.height()));
    if (EachPictureFitsItsMonitor(placed, rootSize)) {
        // The pictures composed per monitor go up as they are, each let go
        // once sent: no root-sized image is drawn in between.
        FillBlack(x, pixmap, rootSize);
        for (PlacedPicture& own : placed)
            UploadPixels(x, pixmap, InServerLayout(std::exchange(own.picture, QImage()), layout),
                         own.monitor.topLeft());
    } else {
        UploadPixels(
            x, pixmap,
            InServerLayout(RootBackground(rootSize, std::move(placed), target.style), layout),
            QPoint(0, 0));
    }
    x.sync();

    const uint32_t background[] = {pixmap};
    xcb_change_window_attributes(x.get(), screen->root, XCB_CW_BACK_PIXMAP, background);
    xcb_clear_area(x.get(), 0, screen->root, 0, 0, 0, 0);

    // The usual setters' handshake: when both properties name the same pixmap
    // it belongs to a setter that has exited and left it behind on purpose;
    // killing that client's resources frees it. A stale id only earns an
    // error, which is harmless.
    unsigned int killRequest = 0;
    const xcb_pixmap_t previous = PixmapProperty(x, rootPixmapAtom);
    if (previous != 0 && previous != pixmap && previous == PixmapProperty(x, esetrootAtom))
        killRequest = xcb_kill_client(x.get(), previous).sequence;

    SetPixmapProperty(x, rootPixmapAtom, pixmap);
    SetPixmapProperty(x, esetrootAtom, pixmap);
    xcb_set_close_down_mode(x.get(), XCB_CLOSE_DOWN_RETAIN_PERMANENT);
    x.sync(killRequest);
}
