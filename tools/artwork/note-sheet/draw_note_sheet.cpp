// SPDX-License-Identifier: MIT
// Draws the note sheet picture (compose/assets/NoteSheet.bmp): a pale yellow
// sheet with a darker title strip carrying "Quillet 2.0" and a folded
// lower-right corner. Usage: quillet-draw-note-sheet OUTPUT.bmp [PREVIEW.png]

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cstdio>

#include "compose/BmpWriter.h"
#include "compose/NoteSheet.h"

namespace {

constexpr int W = NoteSheetWidth;
constexpr int H = NoteSheetHeight;
constexpr int StripHeight = 20;
constexpr int Fold = 22;  // the folded corner's leg

QImage DrawSheet()
{
    QImage sheet(W, H, QImage::Format_RGB32);
    QPainter p(&sheet);

    // Beyond the fold lies a soft shadow, dark enough to read on any picture.
    sheet.fill(QColor(70, 62, 40));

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

    // Outline of the sheet, then the folded-over flap with its crease.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(205, 186, 104));
    p.setBrush(Qt::NoBrush);
    p.drawLine(0, 0, 0, H - 1);
    p.drawLine(0, H - 1, W - Fold - 1, H - 1);
    p.drawLine(W - 1, StripHeight, W - 1, H - Fold - 1);

    p.setRenderHint(QPainter::Antialiasing, true);
    const QPolygonF flap{QPointF(W - Fold, H), QPointF(W - Fold, H - Fold), QPointF(W, H - Fold)};
    QLinearGradient back(W - Fold, H - Fold, W - Fold / 2.0, H - Fold / 2.0);
    back.setColorAt(0.0, QColor(236, 220, 140));
    back.setColorAt(1.0, QColor(214, 192, 104));
    p.setPen(QPen(QColor(176, 150, 64), 1.0));
    p.setBrush(back);
    p.drawPolygon(flap);
    p.end();
    return sheet;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: quillet-draw-note-sheet OUTPUT.bmp [PREVIEW.png]\n");
        return 2;
    }
    const QImage sheet = DrawSheet();
    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly) || out.write(EncodeBmp24(sheet)) < 0 || !out.flush()) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    if (argc == 3 && !sheet.scaled(W * 3, H * 3).save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
