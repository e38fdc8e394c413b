// SPDX-License-Identifier: MIT
// Draws the demo wallpaper picture (docs/demo-picture.jpg): hills at dusk
// over a lake, with a little grain so it compresses like a photograph.
// Usage: quillet-draw-demo-picture OUTPUT.jpg

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// Paints the land above row 640, mirrors it down into the lake, roughens the pixels and saves a
// JPEG. The image starts with undefined pixels, so the order is fixed: DrawLand fills rows 0 to
// 639, DrawLake builds rows 640 to 959 from them, and AddGrain comes last so the lake doesn't
// mirror its noise. The glow may spill below the horizon because DrawLake overwrites those rows.
constexpr int W = 1280;
constexpr int H = 960;
constexpr int Horizon = 640;

// One ridge of hills: a sum of slow waves above `base`.
QPainterPath Ridge(double base, double amplitude, double phase)
{
    // The three weights add up to 1, so a crest stays within `amplitude` of `base`: 450 to 590 for
    // the first ridge. W is a multiple of the step 4, so the last sample lands on the right edge.
    QPainterPath path(QPointF(0, Horizon));
    for (int x = 0; x <= W; x += 4) {
        const double t = x / double(W);
        const double y = base - amplitude * (0.55 * std::sin(6.0 * t + phase) +
                                             0.30 * std::sin(13.0 * t + 2.0 * phase) +
                                             0.15 * std::sin(29.0 * t + 3.0 * phase));
        path.lineTo(x, y);
    }
    path.lineTo(W, Horizon);
    path.closeSubpath();
    return path;
}

void DrawLand(QPainter& p)
{
    QLinearGradient sky(0, 0, 0, Horizon);
    sky.setColorAt(0.0, QColor(28, 42, 96));
    sky.setColorAt(0.55, QColor(170, 98, 128));
    sky.setColorAt(0.85, QColor(246, 162, 96));
    sky.setColorAt(1.0, QColor(252, 208, 132));
    p.fillRect(0, 0, W, Horizon, sky);

    QRadialGradient glow(QPointF(330, 520), 260);
    glow.setColorAt(0.0, QColor(255, 240, 190, 230));
    glow.setColorAt(0.18, QColor(255, 214, 140, 160));
    glow.setColorAt(1.0, QColor(255, 180, 120, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QPointF(330, 520), 260, 260);
    p.setBrush(QColor(255, 246, 214));
    p.drawEllipse(QPointF(330, 520), 38, 38);

    const struct {
        double base, amplitude, phase;
        QColor color;
    } ridges[] = {
        {520, 70, 0.4, QColor(126, 88, 128)},
        {570, 60, 2.1, QColor(86, 62, 104)},
        {610, 45, 4.0, QColor(52, 40, 76)},
    };
    for (const auto& r : ridges) {
        p.setBrush(r.color);
        p.drawPath(Ridge(r.base, r.amplitude, r.phase));
    }
}

// The lake mirrors the land, darker and broken up by ripples.
void DrawLake(QImage& image)
{
    for (int y = Horizon; y < H; ++y) {
        // Row 640 reads row 639 and row 959 reads row 320, so the source is finished land, never
        // lake.
        const int mirrored = std::max(0, 2 * Horizon - y - 1);
        const double depth = (y - Horizon) / double(H - Horizon);
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const auto* source = reinterpret_cast<const QRgb*>(image.constScanLine(mirrored));
        // Ripples shift a row by up to 1.8 pixels at the horizon and nearly 7.8 at the bottom.
        const int shift = int(std::lround(6.0 * std::sin(y * 0.9) * (0.3 + depth)));
        for (int x = 0; x < W; ++x) {
            const QRgb s = source[std::clamp(x + shift, 0, W - 1)];
            const double k = 0.78 - 0.35 * depth;
            // Needs no clamp: the largest result is 255 * 0.78 + 14, about 212.
            row[x] = qRgb(int(qRed(s) * k), int(qGreen(s) * k + 6), int(qBlue(s) * k + 14));
        }
    }
}

void AddGrain(QImage& image)
{
    std::uint32_t state = 2026;
    for (int y = 0; y < H; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < W; ++x) {
            state = state * 1664525u + 1013904223u;
            // Takes the top byte because the low bits of such a generator repeat quickly. A byte
            // of 200 gives 200 % 9 - 4 = -2; adding one n to all three channels changes
            // brightness, not hue.
            const int n = int((state >> 24) % 9) - 4;
            const QRgb c = row[x];
            row[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255),
                          std::clamp(qBlue(c) + n, 0, 255));
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Must precede QGuiApplication, which picks its platform plugin when constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: quillet-draw-demo-picture OUTPUT.jpg\n");
        return 2;
    }
    QImage image(W, H, QImage::Format_RGB32);
    {
        // The scope ends the painter before DrawLake writes to the pixels directly.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        DrawLand(p);
    }
    DrawLake(image);
    AddGrain(image);
    if (!image.save(QString::fromLocal8Bit(argv[1]), "JPG", 88)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
