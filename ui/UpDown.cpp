// SPDX-License-Identifier: MIT
#include "ui/UpDown.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

// Delay before a held button repeats, then the time between steps.
constexpr int FirstRepeatMs = 400;
constexpr int RepeatMs = 60;

}  // namespace

UpDown::UpDown(QWidget* parent) : QWidget(parent)
{
    // Clicking the buttons leaves the keyboard focus where it was, for instance in the number
    // field.
    setFocusPolicy(Qt::NoFocus);
    repeat_.setInterval(FirstRepeatMs);
    connect(&repeat_, &QTimer::timeout, this, [this] {
        // Changing the interval of the running timer applies from the next step on. A button held
        // for one second steps at 0 and 400 ms, then ten times from 460 to 1000 ms: 12 steps.
        repeat_.setInterval(RepeatMs);
        stepBy(pressedHalf_);
    });
}

void UpDown::setAssociate(QLineEdit* field)
{
    if (field_ != nullptr) field_->removeEventFilter(this);
    field_ = field;
    if (field_ != nullptr) {
        // The filter brings the field's Up and Down keys to eventFilter().
        field_->installEventFilter(this);
        // textEdited() comes from typing and not from setText(), so showPosition() does not set
        // off this signal.
        connect(field_, &QLineEdit::textEdited, this,
                [this] { Q_EMIT positionChanged(position()); });
        showPosition();
    }
}

void UpDown::setRange(int min, int max)
{
    min_ = std::clamp<int>(min, INT16_MIN, INT16_MAX);
    // A maximum below the minimum is raised to it: setRange(10, 5) gives 10 to 10.
    max_ = std::clamp<int>(max, min_, INT16_MAX);
    setPosition(position_);
}

int UpDown::clamp(int value) const { return std::clamp(value, min_, max_); }

std::int16_t UpDown::position() const
{
    if (field_ != nullptr) {
        bool ok = false;
        const QString text = field_->text().trimmed();
        // toLongLong so that a typed number beyond 16 bits is held at the
        // range's end rather than refused.
        const qlonglong typed = QLocale().toLongLong(text, &ok);
        // With a range of 0 to 100 a typed 250 is read as 100, though the field goes on showing
        // 250 until a position is set. Text that is no number, such as an empty field, leaves the
        // last position in force.
        if (ok) position_ = static_cast<std::int16_t>(std::clamp<qlonglong>(typed, min_, max_));
    }
    return position_;
}

void UpDown::setPosition(int position)
{
    // Clamped before narrowing: 40000 cast straight to 16 bits would become -25536.
    position_ = static_cast<std::int16_t>(clamp(position));
    showPosition();
    Q_EMIT positionChanged(position_);
}

// position() takes in typed text first, so with a maximum of 100 and 250 in the field, one step
// down gives 99.
void UpDown::stepBy(int steps) { setPosition(position() + steps); }

void UpDown::showPosition()
{
    if (field_ != nullptr) field_->setText(QLocale().toString(position_));
}

bool UpDown::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            stepBy(key == Qt::Key_Up ? 1 : -1);
            // The key is used up here and does not reach the field; other keys pass through.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void UpDown::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    pressedHalf_ = event->position().y() < height() / 2.0 ? 1 : -1;
    stepBy(pressedHalf_);
    // The last hold may have left the short interval, so the longer first delay is set again.
    repeat_.setInterval(FirstRepeatMs);
    repeat_.start();
    update();
}

void UpDown::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    pressedHalf_ = 0;
    repeat_.stop();
    update();
}

void UpDown::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const int half = height() / 2;
    // Integer division gives the odd row to the lower half: a height of 21 splits into 10 and 11.
    const QRectF halves[2] = {QRectF(0, 0, width(), half),
                              QRectF(0, half, width(), height() - half)};
    for (int i = 0; i < 2; ++i) {
        // The half pixel inset puts the one pixel outline on pixel centres, so it stays sharp with
        // antialiasing on.
        const QRectF r = halves[i].adjusted(0.5, 0.5, -0.5, -0.5);
        const bool down = pressedHalf_ == (i == 0 ? 1 : -1);
        QLinearGradient fill(r.topLeft(), r.bottomLeft());
        fill.setColorAt(0, down ? QColor(120, 140, 200) : QColor(232, 238, 252));
        fill.setColorAt(1, down ? QColor(160, 178, 226) : QColor(168, 186, 232));
        p.setPen(QColor(28, 40, 96));
        p.setBrush(fill);
        p.drawRect(r);

        // A small filled arrow pointing up or down.
        const QPointF c = r.center();
        const qreal w = 3.0;
        const qreal h = 2.0;
        QPainterPath arrow;
        if (i == 0) {
            arrow.moveTo(c.x() - w, c.y() + h / 2 + 0.5);
            arrow.lineTo(c.x() + w, c.y() + h / 2 + 0.5);
            arrow.lineTo(c.x(), c.y() - h);
        } else {
            arrow.moveTo(c.x() - w, c.y() - h / 2 - 0.5);
            arrow.lineTo(c.x() + w, c.y() - h / 2 - 0.5);
            arrow.lineTo(c.x(), c.y() + h);
        }
        arrow.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(isEnabled() ? QColor(16, 28, 80) : QColor(140, 140, 150));
        p.drawPath(arrow);
    }
}
