// SPDX-License-Identifier: MIT
// Draws Quillet's application icon: a gilded frame round a landscape with a
// yellow note sheet on it, as the program's window looks. Writes the scalable
// SVG and the fixed-size PNGs from the same shapes, so they never drift apart.
//
//   quillet-draw-icon OUTPUT-FOLDER
//
// writes OUTPUT-FOLDER/quillet.svg and OUTPUT-FOLDER/quillet-SIZE.png.

#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QTextStream>
#include <QTransform>
#include <cstdio>
#include <vector>

namespace {

// The drawing's own units: a 256 × 256 square.
constexpr double Canvas = 256;

// DrawPng() treats the sizes up to 24 as small and gives them the simplified drawing.
const int PngSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// One layer of the drawing, in canvas units. IconShapes() fills these by position, so the order of
// the fields matters. A default QColor is invalid and stands for "none": without a valid `fill`
// the shape is only outlined.
struct Shape {
    QPainterPath path;
    // Fill: a plain colour, or a vertical gradient from `fill` to `fillEnd`
    // across the shape's height.
    QColor fill;
    // Left invalid for a plain fill.
    QColor fillEnd;
    // Used only when strokeWidth is above zero.
    QColor stroke;
    double strokeWidth = 0;
    // Fine detail that only blurs a small icon.
    bool largeOnly = false;
};

QPainterPath RoundedRect(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// Text lines on the note sheet: a small icon gets fewer, bolder ones.
std::vector<Shape> NoteLines(const QTransform& onSheet, bool small)
{
    std::vector<Shape> lines;
    const int count = small ? 2 : 4;
    const double step = small ? 26 : 17;
    const double width = small ? 11 : 7;
    for (int i = 0; i < count; ++i) {
        QPainterPath line;
        // The small icon has lines at y = 30 and 56, the large one at 30, 47, 64 and 81; both stay
        // above the folded corner, which starts at 84.
        const double y = 30 + i * step;
        line.moveTo(14, y);
        // The last line is shorter, like the end of a paragraph.
        line.lineTo(i == count - 1 ? 50 : 72, y);
        Shape shape;
        // Only the path is mapped, not the stroke width. That is enough because `onSheet` moves
        // and turns without scaling.
        shape.path = onSheet.map(line);
        shape.stroke = QColor(0x2e, 0x3a, 0x87);
        shape.strokeWidth = width;
        lines.push_back(shape);
    }
    return lines;
}

// Lists the layers from back to front, and both writers paint them in that order. `small` changes
// only stroke widths and the note's lines; the shapes marked largeOnly are in the list either way,
// and DrawPng() leaves them out.
std::vector<Shape> IconShapes(bool small)
{
    std::vector<Shape> shapes;
    // The gilded frame.
    shapes.push_back({RoundedRect({14, 30, 228, 196}, 20), QColor(0xf6, 0xd8, 0x7e),
                      QColor(0xb0, 0x7c, 0x22), QColor(0x6e, 0x4a, 0x10), 5});
    shapes.push_back({RoundedRect({28, 44, 200, 168}, 10), QColor(0xe2, 0xb8, 0x4e),
                      QColor(0xc8, 0x98, 0x34), QColor(0x8a, 0x60, 0x18), 2, true});
    // The picture: sky, sun and hills.
    shapes.push_back({RoundedRect({38, 54, 180, 148}, 5), QColor(0x6c, 0xb8, 0xec),
                      QColor(0xd4, 0xee, 0xfb), QColor(0x5a, 0x3c, 0x0c), small ? 0.0 : 3.0});
    QPainterPath sun;
    sun.addEllipse(QPointF(76, 92), 17, 17);
    shapes.push_back({sun, QColor(0xff, 0xe0, 0x4a), {}, QColor(0xf0, 0xa8, 0x20), 3, true});
    QPainterPath hills;
    hills.moveTo(38, 170);
    hills.cubicTo(80, 132, 128, 138, 160, 160);
    hills.cubicTo(184, 176, 204, 170, 218, 158);
    hills.lineTo(218, 197);
    // Qt measures angles counter-clockwise from three o'clock, so this sweep runs from (218, 197)
    // down to (213, 202). With the arc at the other end it follows the rounded lower corners of
    // the sky, which have the same radius of 5.
    hills.arcTo(QRectF(208, 192, 10, 10), 0, -90);
    hills.lineTo(43, 202);
    hills.arcTo(QRectF(38, 192, 10, 10), 270, -90);
    hills.closeSubpath();
    shapes.push_back({hills, QColor(0x74, 0xb8, 0x4c), QColor(0x3a, 0x7a, 0x28), {}, 0});

    // The note sheet, tilted a little, with a folded corner.
    QTransform onSheet;
    // The calls apply to points in reverse: the sheet is first turned about its own top left
    // corner, then moved to (128, 70).
    onSheet.translate(128, 70);
    onSheet.rotate(6);
    QPainterPath shadow;
    shadow.addRect(QRectF(4, 5, 92, 104));
    shapes.push_back({onSheet.map(shadow), QColor(0, 0, 0, 70), {}, {}, 0, true});
    QPainterPath sheet;
    sheet.moveTo(0, 0);
    sheet.lineTo(92, 0);
    sheet.lineTo(92, 84);
    // The cut from (92, 84) to (72, 104) is also the long side of the fold's triangle below, so
    // the two must change together.
    sheet.lineTo(72, 104);
    sheet.lineTo(0, 104);
    sheet.closeSubpath();
    shapes.push_back({onSheet.map(sheet), QColor(0xff, 0xf6, 0x8c), QColor(0xfb, 0xe3, 0x52),
                      QColor(0xa8, 0x8a, 0x14), small ? 5.0 : 3.0});
    QPainterPath fold;
    fold.moveTo(92, 84);
    fold.lineTo(74, 86);
    fold.lineTo(72, 104);
    fold.closeSubpath();
    shapes.push_back(
        {onSheet.map(fold), QColor(0xe0, 0xc4, 0x3a), {}, QColor(0xa8, 0x8a, 0x14), 2, true});
    // The lines come last so that the sheet does not cover them.
    for (Shape& line : NoteLines(onSheet, small)) shapes.push_back(line);
    return shapes;
}

// The caller makes sure that `fill` is valid. The gradient spans the upright box around the
// finished path, so it stays vertical on the tilted sheet too.
QBrush FillBrush(const Shape& shape)
{
    if (!shape.fillEnd.isValid()) return QBrush(shape.fill);
    const QRectF box = shape.path.boundingRect();
    QLinearGradient gradient(box.topLeft(), box.bottomLeft());
    gradient.setColorAt(0, shape.fill);
    gradient.setColorAt(1, shape.fillEnd);
    return QBrush(gradient);
}

QImage DrawPng(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Stroke widths shrink along with the shapes: at size 16 the factor is 0.0625, and a small
    // icon's text line of width 11 comes out about 0.7 pixels thick.
    painter.scale(size / Canvas, size / Canvas);
    const bool small = size <= 24;
    for (const Shape& shape : IconShapes(small)) {
        if (shape.largeOnly && small) continue;
        painter.setBrush(shape.fill.isValid() ? FillBrush(shape) : QBrush(Qt::NoBrush));
        // Qt draws a pen of width 0 as a one-pixel line, so a shape without a stroke needs NoPen.
        if (shape.strokeWidth > 0)
            painter.setPen(
                QPen(shape.stroke, shape.strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        else
            painter.setPen(Qt::NoPen);
        painter.drawPath(shape.path);
    }
    return image;
}

// QString::number() writes a decimal point whatever the locale, as SVG requires. Six significant
// digits keep about a thousandth of a unit here.
QString Coordinates(double x, double y)
{
    return QString::number(x, 'g', 6) + QLatin1Char(',') + QString::number(y, 'g', 6);
}

// Rewrites Qt's path elements as SVG commands. Arcs, ellipses and rounded corners are already
// cubic curves in a QPainterPath, so M, L and C suffice.
QString PathData(const QPainterPath& path)
{
    QString data;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        switch (element.type) {
            case QPainterPath::MoveToElement:
                data += QStringLiteral("M") + Coordinates(element.x, element.y);
                break;
            case QPainterPath::LineToElement:
                data += QStringLiteral("L") + Coordinates(element.x, element.y);
                break;
            // Qt stores a cubic as three elements in a row: this one holds the first control
            // point, and the next two hold the second control point and the end.
            case QPainterPath::CurveToElement: {
                const QPainterPath::Element second = path.elementAt(i + 1);
                const QPainterPath::Element end = path.elementAt(i + 2);
                data += QStringLiteral("C") + Coordinates(element.x, element.y) + QLatin1Char(' ') +
                        Coordinates(second.x, second.y) + QLatin1Char(' ') +
                        Coordinates(end.x, end.y);
                // The two data elements are used up, so the loop must step over them.
                i += 2;
                break;
            }
            case QPainterPath::CurveToDataElement:
                break;
        }
    }
    // The single Z closes the last subpath, which is enough because each shape has only one. A
    // text line merely runs back over itself.
    return data + QLatin1Char('Z');
}

// Drops the alpha, which SvgOpacity() writes as a separate attribute.
QString SvgColor(const QColor& color) { return color.name(QColor::HexRgb); }

// Returns nothing for an opaque colour, as SVG assumes full opacity. The note's shadow, with alpha
// 70, gets 70 / 255 = 0.275.
QString SvgOpacity(const char* attribute, const QColor& color)
{
    if (color.alpha() == 255) return {};
    return QStringLiteral(" %1=\"%2\"")
        .arg(QLatin1String(attribute), QString::number(color.alphaF(), 'g', 3));
}

QString DrawSvg()
{
    QString defs;
    QString body;
    int gradients = 0;
    // The SVG can be shown at any size, so it takes the detailed drawing, including the largeOnly
    // shapes.
    for (const Shape& shape : IconShapes(false)) {
        QString fill = QStringLiteral("none");
        if (shape.fill.isValid() && shape.fillEnd.isValid()) {
            // Top to bottom of the shape's box, as FillBrush() paints it.
            const QString id = QStringLiteral("g%1").arg(++gradients);
            // Without gradientUnits, SVG reads these coordinates as fractions of the shape's
            // bounding box, so 0 to 1 fits a shape of any height.
            defs += QStringLiteral(
                        "    <linearGradient id=\"%1\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">\n"
                        "      <stop offset=\"0\" stop-color=\"%2\"/>\n"
                        "      <stop offset=\"1\" stop-color=\"%3\"/>\n"
                        "    </linearGradient>\n")
                        .arg(id, SvgColor(shape.fill), SvgColor(shape.fillEnd));
            fill = QStringLiteral("url(#%1)").arg(id);
        } else if (shape.fill.isValid()) {
            fill = SvgColor(shape.fill);
        }
        QString element =
            QStringLiteral("  <path d=\"%1\" fill=\"%2\"").arg(PathData(shape.path), fill);
        element += SvgOpacity("fill-opacity", shape.fill);
        // A path without a stroke attribute gets no outline in SVG, which matches NoPen in
        // DrawPng().
        if (shape.strokeWidth > 0)
            element += QStringLiteral(
                           " stroke=\"%1\" stroke-width=\"%2\" stroke-linecap=\"round\" "
                           "stroke-linejoin=\"round\"")
                           .arg(SvgColor(shape.stroke), QString::number(shape.strokeWidth));
        body += element + QStringLiteral("/>\n");
    }
    // Passing both texts to one arg() call fills the places in a single step, so nothing inside
    // `defs` can be taken for a placeholder.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<!-- SPDX-License-Identifier: MIT -->\n"
               "<!-- Drawn by tools/icon/draw_icon.cpp; draw it again instead of editing. -->\n"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
               "viewBox=\"0 0 256 256\">\n"
               "  <defs>\n%1  </defs>\n%2</svg>\n")
        .arg(defs, body);
}

}  // namespace

// Exits with 2 for wrong usage and 1 for a file that cannot be written. The first failure ends the
// run, and files written before it stay in the folder.
int main(int argc, char** argv)
{
    // Raster painting and PNG writing need no application object, and so no
    // display.
    if (argc != 2) {
        std::fputs("usage: quillet-draw-icon OUTPUT-FOLDER\n", stderr);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    for (const int size : PngSizes) {
        const QString path = QStringLiteral("%1/quillet-%2.png").arg(folder).arg(size);
        // Saving does not create the folder, so it has to exist already.
        if (!DrawPng(size).save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    QFile svg(folder + QStringLiteral("/quillet.svg"));
    if (!svg.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(svg.fileName()));
        return 1;
    }
    // The file is closed when `svg` goes out of scope.
    svg.write(DrawSvg().toUtf8());
    return 0;
}
