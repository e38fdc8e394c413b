// SPDX-License-Identifier: MIT
#include "compose/ScreenNotePlace.h"

#include <algorithm>

namespace {

// The corner's place along one axis of `size` pixels, where the note covers
// [corner + from, corner + to).
int Inside(int size, int corner, int from, int to, int margin)
{
    if (corner + from >= 0 && corner + to <= size) return corner;
    const int length = to - from;
    const int room = std::clamp((size - length) / 2, 0, margin);
    if (corner + to > size && length <= size) return size - room - to;
    return room - from;
}

}  // namespace

QPoint NoteCornerInside(const QSize& picture, const QPoint& carried, const QRect& extent,
                        int margin)
{
    return {
        Inside(picture.width(), carried.x(), extent.left(), extent.left() + extent.width(), margin),
        Inside(picture.height(), carried.y(), extent.top(), extent.top() + extent.height(),
               margin)};
}
