// SPDX-License-Identifier: MIT
#pragma once

#include <QTimer>
#include <QWidget>
#include <cstdint>

class QLineEdit;

// Spin buttons coupled to a number field. The field shows the position with
// the locale's thousands separator; a number typed into it becomes the
// position when the position is next read, held within the range. The
// buttons and the Up and Down keys in the field step by one, without
// wrapping at the ends. Positions are signed 16-bit values.
class UpDown : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(int maximum READ maximum WRITE setMaximum)
    Q_PROPERTY(int position READ position WRITE setPosition NOTIFY positionChanged)

public:
    explicit UpDown(QWidget* parent = nullptr);

    void setAssociate(QLineEdit* field);
    QLineEdit* associate() const { return field_; }
    void setRange(int min, int max);
    int minimum() const { return min_; }
    int maximum() const { return max_; }
    void setMinimum(int min) { setRange(min, max_); }
    void setMaximum(int max) { setRange(min_, max); }

    std::int16_t position() const;
    void setPosition(int position);
    void stepBy(int steps);

Q_SIGNALS:
    // The position was set or stepped, or a number was typed into the field.
    void positionChanged(int position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Which half is held down: +1 the upper, -1 the lower, 0 none.
    int pressedHalf_ = 0;
    QTimer repeat_;
    QLineEdit* field_ = nullptr;
    int min_ = 0;
    int max_ = 100;
    mutable std::int16_t position_ = 0;

    int clamp(int value) const;
    void showPosition();
};
