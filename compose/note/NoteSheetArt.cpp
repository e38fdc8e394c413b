// SPDX-License-Identifier: MIT
#include "compose/note/NoteSheetArt.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>

#include "compose/note/NoteSheet.h"

namespace {

constexpr int W = NoteSheetWidth;
constexpr int H = NoteSheetHeight;
constexpr int StripHeight = 20;
constexpr int Fold = 22;  // the folded corner's leg

}  // namespace

void PaintNoteSheet(QPainter& p)
{
    p.save();
    // The flap's outline would reach half a line beyond the sheet.
    p.setClipRect(QRectF(0, 0, W, H), Qt::IntersectClip);
    p.setRenderHint(QPainter::Antialiasing, false);

    // Beyond the fold lies a soft shadow, dark enough to read on any picture.
    p.fillRect(QRectF(0, 0, W, H), QColor(70, 62, 40));

    const QPolygonF page{QPointF(0, 0), QPointF(W, 0), QPointF(W, H - Fold), QPointF(W - Fold, H),
                         QPointF(0, H)};
    QLinearGradient paper(0, 0, 0, H);
    paper.setColorAt(0.0, QColor(255, 251, 206));
    paper.setColorAt(1.0, QColor(252, 243, 178));
    p.setPen(Qt::NoPen);
    p.setBrush(paper);
    p.drawPolygon(page);

    // Title strip with a darker rule under it.
    QLinearGradient strip(0, 0, 0, StripHeight);
    strip.setColorAt(0.0, QColor(247, 226, 128));
    strip.setColorAt(1.0, QColor(238, 211, 102));
    p.fillRect(0, 0, W, StripHeight, strip);
    p.fillRect(0, StripHeight - 1, W, 1, QColor(200, 172, 72));

    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(11);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(66, 48, 16));
    p.drawText(QRect(7, 0, W - 14, StripHeight - 1), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Quillet 2.0"));

    // A faint rule above the date line at the foot of the sheet.
    p.fillRect(8, 158, W - 16 - Fold / 2, 1, QColor(232, 218, 150));

    // Outline of the sheet, one unit wide inside its edge at any scale,
    // then the folded-over flap with its crease.
    const QColor outline(205, 186, 104);
    p.fillRect(QRectF(0, 0, 1, H), outline);
    p.fillRect(QRectF(0, H - 1, W - Fold, 1), outline);
    p.fillRect(QRectF(W - 1, StripHeight, 1, H - Fold - StripHeight), outline);

    p.setRenderHint(QPainter::Antialiasing, true);
    const QPolygonF flap{QPointF(W - Fold, H), QPointF(W - Fold, H - Fold), QPointF(W, H - Fold)};
    QLinearGradient back(W - Fold, H - Fold, W - Fold / 2.0, H - Fold / 2.0);
    back.setColorAt(0.0, QColor(236, 220, 140));
    back.setColorAt(1.0, QColor(214, 192, 104));
    p.setPen(QPen(QColor(176, 150, 64), 1.0));
    p.setBrush(back);
    p.drawPolygon(flap);
    p.restore();
}
