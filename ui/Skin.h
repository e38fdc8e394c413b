// SPDX-License-Identifier: MIT
#pragma once

#include <QBitmap>
#include <QLabel>
#include <QPixmap>
#include <QPoint>
#include <optional>

class QMouseEvent;
class QWidget;

// The window's skin: the gilded frame picture it is painted from, lying
// under every other control, the shape cut from the picture's non-white
// pixels, and the drag that moves the window when the frame is pressed, as a
// title bar would.
class Skin : public QLabel {
    Q_OBJECT

public:
    // Shows the picture and shapes `window`, its parent, which must be the
    // picture's size.
    explicit Skin(QWidget* window);

    // The window's shape: set bits are window, clear bits let the desktop show.
    const QBitmap& shape() const { return shape_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void press(QMouseEvent* event);
    void useScreenColours();

    QWidget* window_;
    QBitmap shape_;
    std::optional<QPoint> dragOffset_;
};

// The skin picture's size, which is the window's.
constexpr int SkinWidth = 543;
constexpr int SkinHeight = 470;
