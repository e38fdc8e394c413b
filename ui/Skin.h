// SPDX-License-Identifier: MIT
#pragma once

#include <QBitmap>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <optional>

class QMouseEvent;
class QWidget;

// The window's skin: the gilded frame picture it is painted from, the shape
// cut from the picture's non-white pixels, and the drag that moves the
// window when the frame is pressed, as a title bar would. The picture and
// the note sheet come at the screen's device pixel ratio: on a 200 % screen
// from artwork drawn at twice the pixels, not the 1 x picture enlarged, and
// on X11 the window's shape follows that picture's outline pixel for pixel.
class Skin : public QObject {
    Q_OBJECT

public:
    // Loads the picture and shapes `window`, which must be the picture's size.
    explicit Skin(QWidget* window);

    // The picture with its white surround made clear, at the window's
    // device pixel ratio.
    const QPixmap& picture() const { return picture_; }
    // The note sheet the note box sits on, at the same ratio.
    const QPixmap& noteSheet() const { return noteSheet_; }
    // The window's shape: set bits are window, clear bits let the desktop
    // show. In the window's own (logical) pixels.
    const QBitmap& shape() const { return shape_; }

Q_SIGNALS:
    // The window went to a screen of another device pixel ratio: picture()
    // and noteSheet() are drawn again for it.
    void redrawn();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void press(QMouseEvent* event);
    void useScreenColours();
    void drawAt(double ratio);
    void shapeAtDevicePixels();

    QWidget* window_;
    QImage plain_;  // the 1 x picture, Format_RGB32
    QPixmap picture_;
    QPixmap noteSheet_;
    QBitmap shape_;
    double ratio_ = 1;
    std::optional<QPoint> dragOffset_;
};

// The skin picture's size, which is the window's.
constexpr int SkinWidth = 543;
constexpr int SkinHeight = 470;

// The skin at `ratio` device pixels per window pixel: the 1 x picture at 1,
// the 2 x artwork at 2 and shrunk smoothly from it in between (or enlarged
// above), its surround fully clear and everything else opaque.
QImage SkinPictureAt(double ratio);

// The note sheet drawn by code at `ratio` device pixels per sheet pixel;
// at 1 the built-in picture.
QImage NoteSheetAt(double ratio);
