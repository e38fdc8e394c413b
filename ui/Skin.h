// SPDX-License-Identifier: MIT
#pragma once

#include <QBitmap>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <optional>

class QMouseEvent;
class QWidget;

// The window's skin: the gilded frame picture it is painted from, the shape
// cut from the picture's non-white pixels, and the drag that moves the
// window when the frame is pressed, as a title bar would.
class Skin : public QObject {
    Q_OBJECT

public:
    // Loads the picture and shapes `window`, which must be the picture's size.
    explicit Skin(QWidget* window);

    // The picture with its white surround made clear.
    const QPixmap& picture() const { return picture_; }
    // The window's shape: set bits are window, clear bits let the desktop show.
    const QBitmap& shape() const { return shape_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void press(QMouseEvent* event);
    void useScreenColours();

    QWidget* window_;
    QPixmap picture_;
    QBitmap shape_;
    std::optional<QPoint> dragOffset_;
};

// The skin picture's size, which is the window's.
constexpr int SkinWidth = 543;
constexpr int SkinHeight = 470;
