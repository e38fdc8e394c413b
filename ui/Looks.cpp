// SPDX-License-Identifier: MIT
#include "ui/Looks.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOptionComboBox>
#include <QStyleOptionMenuItem>
#include <algorithm>

namespace {

const QColor MenuBarColor(214, 211, 206);
const QColor MenuSeparatorColor(132, 130, 132);
// Marks the chosen menu item and also the focus rectangle.
const QColor MenuSelectedColor(68, 74, 160);
const QColor DeepBlueBorder(28, 40, 96);

// Space between the left bar and an item's caption, and at its right end.
constexpr int MenuTextGap = 8;
// Used both for drawing an item and for its size; the two must agree or captions get too little
// room.
constexpr int MenuRightGap = 16;

QFont CaptionFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"),
                      QStringLiteral("Sans Serif")});
    font.setPointSize(8);
    return font;
}

}  // namespace

// The sheet names no font, so the one set on the widget stays in force. The rules have equal
// weight and later ones win, so a button with the focus keeps its 2 pixel border while hovered or
// pressed.
void ApplyProteinLook(QAbstractButton* button)
{
    button->setFont(CaptionFont());
    button->setStyleSheet(
        QStringLiteral("QPushButton {"
                       "  color: black; padding: 0px;"
                       "  border: 1px solid rgb(120, 122, 132); border-radius: 5px;"
                       "  background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
                       "    stop:0 #ffffff, stop:0.45 #e9eaee, stop:0.55 #d6d8df, stop:1 #f4f5f8);"
                       "}"
                       "QPushButton:hover {"
                       "  border-color: rgb(68, 74, 160);"
                       "  background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
                       "    stop:0 #ffffff, stop:0.45 #f1f2f6, stop:0.55 #e2e4ea, stop:1 #fbfbfd);"
                       "}"
                       "QPushButton:pressed {"
                       "  background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
                       "    stop:0 #c9cbd3, stop:0.5 #dcdee4, stop:1 #eef0f3);"
                       "}"
                       "QPushButton:focus { border: 2px solid rgb(68, 74, 160); }"));
}

// The arrow is a box of no size drawn by its borders: the black top border shows as a triangle, 8
// wide and 4 high, between side borders in the background's colour. A new background colour must
// be given to those side borders too.
void ApplyProteinLook(QComboBox* list)
{
    list->setFont(CaptionFont());
    list->setStyleSheet(QStringLiteral(
        "QComboBox {"
        "  color: black; background: rgb(251, 251, 251);"
        "  border: 1px solid black; border-radius: 0px; padding: 0px 2px 0px 4px;"
        "}"
        "QComboBox::drop-down {"
        "  subcontrol-origin: padding; subcontrol-position: top right; width: 15px;"
        "  border-left: 1px solid black; background: rgb(251, 251, 251);"
        "}"
        "QComboBox::down-arrow {"
        "  width: 0px; height: 0px;"
        "  border-left: 4px solid rgb(251, 251, 251); border-right: 4px solid rgb(251, 251, 251);"
        "  border-top: 4px solid black;"
        "}"
        "QComboBox:focus { border: 2px solid rgb(68, 74, 160); }"
        "QComboBox QAbstractItemView {"
        "  color: black; background: white; border: 1px solid black;"
        "  selection-background-color: rgb(68, 74, 160); selection-color: white;"
        "}"));
}

// Shrinks the font until the widest entry fits the closed list. Call it once the look, the size
// and the entries are set, as it measures all three and does not follow later changes.
void FitListEntries(QComboBox* list)
{
    QStyleOptionComboBox option;
    option.initFrom(list);
    // Asks the style for the text field as it would be drawn at the present size, so the sheet's
    // borders, padding and drop-down button are already taken off.
    option.rect = QRect(QPoint(0, 0), list->size());
    const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                      QStyle::SC_ComboBoxEditField, list);
    // The label is drawn a pixel in from each side of the field.
    constexpr int LabelMargin = 1;
    // A field 100 pixels wide leaves 98 for the text.
    const int room = field.width() - 2 * LabelMargin;
    // An empty list measures 0, which fits any field with room, so its font keeps its size.
    const auto widest = [list](const QFont& font) {
        const QFontMetrics metrics(font);
        int width = 0;
        for (int i = 0; i < list->count(); ++i)
            width = std::max(width, metrics.horizontalAdvance(list->itemText(i)));
        return width;
    };
    QFont font = list->font();
    // With room for 98, a widest entry of 104 at 11 pixels makes the loop try 10, and so on. It
    // stops at 7 even if the entry is still too wide.
    int pixels = QFontInfo(font).pixelSize();
    while (pixels > 7 && widest(font) > room) font.setPixelSize(--pixels);
    list->setFont(font);
    // The open list is a widget of its own; setting its font here keeps both at the same size.
    list->view()->setFont(font);
    // The open list is at least as wide as the closed one; wider where an
    // entry needs it.
    list->view()->setMinimumWidth(std::max(list->width(), widest(font) + 12));
}

// The focus changes only colours. The border stays 1 pixel wide, so the room FitNumberField()
// works out holds with and without the focus.
void ApplyDeepBlueLook(QLineEdit* field)
{
    field->setStyleSheet(
        QStringLiteral("QLineEdit {"
                       "  color: black; background: rgb(232, 238, 252);"
                       "  border: 1px solid black; padding: 0px;"
                       "  selection-background-color: rgb(68, 74, 160); selection-color: white;"
                       "}"
                       "QLineEdit:focus { background: white; border-color: rgb(68, 74, 160); }"));
}

// Picks a font size at which every number from min to max fits the field, so the text does not
// change size as the value changes. The field must have its final width by now.
void FitNumberField(QLineEdit* field, int min, int max)
{
    // The field draws its text 2 pixels in from its border on each side and
    // keeps a pixel for the caret; text margins of -1 give one back per side.
    constexpr int FieldBorder = 1;
    constexpr int LineEditMargin = 2;
    constexpr int CaretWidth = 1;
    field->setTextMargins(-1, 0, -1, 0);
    // The + 2 is what the two margins of -1 give back. A field 40 wide leaves 40 - 2 - 4 + 2 - 1 =
    // 35 pixels.
    const int room = field->width() - 2 * FieldBorder - 2 * LineEditMargin + 2 - CaretWidth;

    QFont font = field->font();
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans Narrow"),
                      QStringLiteral("Nimbus Sans Narrow"), QStringLiteral("DejaVu Sans Condensed"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    // Numbers are measured as the default locale writes them, so a group separator, as in 1,000,
    // counts towards the width.
    const QLocale locale;
    // Goes through the whole range, since neither the highest number nor the longest need be the
    // widest: a minus sign and uneven digits count too. The work grows with the range and is
    // repeated for each size tried.
    const auto widest = [&](const QFont& f) {
        const QFontMetrics metrics(f);
        int width = 0;
        for (int value = min; value <= max; ++value)
            width = std::max(width, metrics.horizontalAdvance(locale.toString(value)));
        return width;
    };
    // Sizes go down one pixel at a time and stop at 6, fitting or not.
    int pixels = QFontInfo(font).pixelSize();
    while (pixels > 6 && widest(font) > room) font.setPixelSize(--pixels);
    field->setFont(font);
}

// The proxy style takes ownership of the Fusion style and passes on to it whatever the overrides
// below do not handle.
DeepBlueStyle::DeepBlueStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

// One style object serves all callers, who must not delete it.
DeepBlueStyle* DeepBlue()
{
    // The application object owns the style and deletes it. The QPointer then turns null by
    // itself, so a later call makes a new style instead of returning a dangling pointer.
    static QPointer<DeepBlueStyle> style;
    if (style.isNull()) {
        style = new DeepBlueStyle;
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

void DeepBlueStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                  QPainter* painter, const QWidget* widget) const
{
    switch (element) {
        case PE_PanelMenu:
        case PE_FrameMenu: {
            painter->save();
            // Only the panel is filled. The frame gets just its outline, so that items already
            // painted inside it are not covered.
            if (element == PE_PanelMenu) painter->fillRect(option->rect, Qt::white);
            painter->setPen(Qt::black);
            painter->setBrush(Qt::NoBrush);
            // A one pixel outline drawn with drawRect() reaches a pixel past the rectangle's width
            // and height, hence the -1: a 100 by 50 rectangle is drawn as 99 by 49 and stays
            // inside.
            painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
            painter->restore();
            return;
        }
        case PE_FrameFocusRect: {
            // Always drawn, not only after a key moved the focus, so a
            // keyboard user sees where it is from the first key on.
            painter->save();
            painter->setPen(MenuSelectedColor);
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
            painter->restore();
            return;
        }
        case PE_IndicatorCheckBox: {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing, true);
            // With antialiasing, a one pixel line is sharp only when centred on a pixel; the half
            // pixel inset puts it there.
            const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
            QLinearGradient fill(box.topLeft(), box.bottomLeft());
            const bool hover = option->state & State_MouseOver;
            fill.setColorAt(0, hover ? QColor(248, 250, 255) : QColor(236, 241, 253));
            fill.setColorAt(1, hover ? QColor(186, 202, 240) : QColor(170, 188, 234));
            painter->setPen(DeepBlueBorder);
            painter->setBrush(fill);
            painter->drawRoundedRect(box, 2, 2);
            // A partly checked box gets the same tick as a checked one.
            if (option->state & (State_On | State_NoChange)) {
                QPen tick(QColor(16, 28, 110), 2.0);
                tick.setCapStyle(Qt::RoundCap);
                tick.setJoinStyle(Qt::RoundJoin);
                painter->setPen(tick);
                const QRectF r = box.adjusted(3, 3, -3, -3);
                // For a 13 by 13 indicator, box runs from 0.5 to 12.5 and r from 3.5 to 9.5, so
                // the tick goes from 3.5,6.5 down to 5.9,9.5 and up to 9.5,3.5.
                const QPointF points[3] = {{r.left(), r.center().y()},
                                           {r.left() + r.width() * 0.4, r.bottom()},
                                           {r.right(), r.top()}};
                painter->drawPolyline(points, 3);
            }
            painter->restore();
            return;
        }
        default:
            QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void DeepBlueStyle::drawControl(ControlElement element, const QStyleOption* option,
                                QPainter* painter, const QWidget* widget) const
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    // The cast gives null when the option is of another kind, so the base style draws everything
    // but true menu items.
    if (element != CE_MenuItem || item == nullptr) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    painter->save();
    const QRect r = item->rect;
    // The order matters: white over the whole row, then the bar at its left, and for a selected
    // item the highlight over both. The tick and the text come last.
    painter->fillRect(r, Qt::white);
    painter->fillRect(QRect(r.left(), r.top(), MenuBarWidth, r.height()), MenuBarColor);

    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        const int y = r.top() + r.height() / 2;
        painter->setPen(MenuSeparatorColor);
        // The line starts 2 pixels right of the bar and ends just short of the right edge.
        painter->drawLine(r.left() + MenuBarWidth + 2, y, r.right() - 1, y);
        painter->restore();
        return;
    }

    const bool enabled = item->state & State_Enabled;
    // A disabled item is not highlighted even when the menu marks it as selected.
    const bool selected = enabled && (item->state & State_Selected);
    if (selected) {
        painter->fillRect(r, MenuSelectedColor);
        painter->setPen(MenuSelectedColor);
        painter->drawRect(r.adjusted(0, 0, -1, -1));
    }
    // White on the highlight, black when enabled, and the separator's grey when disabled.
    const QColor ink = selected ? Qt::white : (enabled ? QColor(Qt::black) : MenuSeparatorColor);
    if (item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked) {
        // The tick stands in the bar, in the caption's ink: Fusion draws
        // none for an item without an icon column.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        QPen tick(ink, 2.0);
        tick.setCapStyle(Qt::RoundCap);
        tick.setJoinStyle(Qt::RoundJoin);
        painter->setPen(tick);
        // A 10 by 10 square centred in the bar: in a row 22 high it starts 6 below the top. The
        // tick runs through 0,5 then 4,10 then 10,0 within it.
        const QRectF box(r.left() + (MenuBarWidth - 10) / 2.0, r.top() + (r.height() - 10) / 2.0,
                         10, 10);
        const QPointF points[3] = {{box.left(), box.center().y()},
                                   {box.left() + box.width() * 0.4, box.bottom()},
                                   {box.right(), box.top()}};
        painter->drawPolyline(points, 3);
        painter->restore();
    }
    // The item's own font, which sizeFromContents() also measures with, so the drawn caption
    // matches the width reserved.
    painter->setFont(item->font);
    painter->setPen(ink);

    QString caption = item->text;
    QString shortcut;
    // Qt hands over caption and shortcut as one text with a tab between: "Open\tCtrl+O" splits
    // into "Open" at the left and "Ctrl+O" at the right. Without a tab the shortcut stays empty.
    const int tab = caption.indexOf(QLatin1Char('\t'));
    if (tab >= 0) {
        shortcut = caption.mid(tab + 1);
        caption.truncate(tab);
    }
    const QRect textRect(r.left() + MenuBarWidth + MenuTextGap, r.top(),
                         r.width() - MenuBarWidth - MenuTextGap - MenuRightGap, r.height());
    // TextShowMnemonic draws the letter after & underlined and leaves the & itself out.
    painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextShowMnemonic, caption);
    if (!shortcut.isEmpty())
        painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignRight, shortcut);
    painter->restore();
}

// For menu items the size passed in is ignored and worked out from the text. The gaps are those
// drawControl() uses, so a change to one needs the other changed as well.
QSize DeepBlueStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                      const QSize& size, const QWidget* widget) const
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (type != CT_MenuItem || item == nullptr)
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    if (item->menuItemType == QStyleOptionMenuItem::Separator)
        return {MenuBarWidth + MenuTextGap + MenuRightGap, MenuSeparatorHeight};
    const QFontMetrics metrics(item->font);
    QString caption = item->text;
    // The mnemonic mark takes up no room when drawn, so it must not be measured.
    caption.remove(QLatin1Char('&'));
    // A caption 30 pixels wide gives the bar's width plus 8 + 30 + 16 + 16 = 70. The last 16 is
    // spare room beyond what drawControl() sets aside.
    return {MenuBarWidth + MenuTextGap + metrics.horizontalAdvance(caption) + MenuRightGap +
                MenuTextGap * 2,
            MenuItemHeight};
}

int DeepBlueStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                               const QWidget* widget) const
{
    switch (metric) {
        // Leaves one pixel for the outline that drawPrimitive() puts round the menu.
        case PM_MenuPanelWidth:
            return 1;
        // Without margins the rows touch the outline and one another, so their left bars join into
        // one unbroken strip.
        case PM_MenuHMargin:
        case PM_MenuVMargin:
        case PM_MenuDesktopFrameWidth:
            return 0;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int DeepBlueStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                             QStyleHintReturn* returnData) const
{
    // Mnemonics are underlined at all times, not just while Alt is held; drawControl() likewise
    // underlines them without asking.
    if (hint == SH_UnderlineShortcut) return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
