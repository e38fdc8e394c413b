// SPDX-License-Identifier: MIT
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Room kept between the note and a monitor's edge when the note has to be
// moved inside, in wallpaper pixels (times the monitor's scale).
constexpr int ScreenNoteMargin = 8;

// Where the note's corner goes on a monitor's picture of `picture` size.
// `carried` is its place carried over from the 1024 x 768 wallpaper and
// `extent` what the note covers, relative to that corner. A note wholly on
// the picture stays where it is carried; one that would cross an edge moves
// inside, `margin` pixels from that edge (less where the picture is barely
// larger than the note). A note larger than the picture keeps its top and
// left edges on it, where the title and the first lines are.
QPoint NoteCornerInside(const QSize& picture, const QPoint& carried, const QRect& extent,
                        int margin);
