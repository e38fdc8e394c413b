// SPDX-License-Identifier: MIT
#include "ui/NoteBox.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>
#include <utility>

#include "compose/ComposeWallpaper.h"
#include "compose/note/DisplayLines.h"
#include "compose/note/NoteFontDrawing.h"
#include "desktop/PixelsPerInch.h"
#include "persist/NoteFile.h"
#include "util/LineBreaks.h"

namespace {

// Edits the note and shows where the wallpaper's sheet runs out. Changes to the text, cursor or
// scroll position start a zero-delay timer, whose timeout copies the box's own hidden scroll bar
// to the one beside it. Painting first shifts right-to-left lines, then lets the base class draw,
// then tints what lies past the sheet's end. Typed and pasted text is measured against room()
// first.
constexpr int InnerMargin = 2;

}  // namespace

NoteBox::NoteBox(QWidget* parent) : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab leaves the box like any other control; Ctrl+Tab types a tab.
    setTabChangesFocus(true);
    document()->setDocumentMargin(InnerMargin);
    setViewportMargins(0, 0, 0, 0);
    setNoteFont(noteFont_);

    // The wallpaper wraps the note at the box's inner width, so a scroll bar
    // inside the box would wrap it narrower than the wallpaper does: it
    // stands beside the box, on the sheet's edge, and follows the box's own.
    if (parent == nullptr) return;
    sideScrollBar_ = new QScrollBar(Qt::Vertical, parent);
    sideScrollBar_->setObjectName(QStringLiteral("Memo1ScrollBar"));
    sideScrollBar_->setAccessibleName(QStringLiteral("Note scroll bar"));
    sideScrollBar_->setFocusPolicy(Qt::NoFocus);
    sideScrollBar_->hide();
    // The box sets its own scroll bar with its signals blocked: the side one
    // catches up whenever the box repaints or its text or size changes.
    syncLater_.setSingleShot(true);
    // With no delay and a single shot, several signals from one event lead to one placement, made
    // once the event loop runs again.
    syncLater_.setInterval(0);
    connect(&syncLater_, &QTimer::timeout, this, &NoteBox::placeSideScrollBar);
    const auto sync = [this] { syncLater_.start(); };
    connect(this, &QPlainTextEdit::updateRequest, this, sync);
    connect(this, &QPlainTextEdit::textChanged, this, sync);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, sync);
    connect(sideScrollBar_, &QScrollBar::valueChanged, this,
            [this](int value) { verticalScrollBar()->setValue(value); });
}

void NoteBox::showDesignText()
{
    QPlainTextEdit::setPlainText(DesignNoteText);
    placeholder_ = true;
}

// Hides the base function, which is not virtual: a call through a QPlainTextEdit pointer would
// leave placeholder_ set.
void NoteBox::setPlainText(const QString& text)
{
    placeholder_ = false;
    QPlainTextEdit::setPlainText(text);
}

void NoteBox::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    // The first focus spends the flag even when the text no longer matches, so later ones leave
    // the selection alone.
    if (!std::exchange(placeholder_, false) || noteText() != DesignNoteText) return;
    selectAll();
    // Only a focus won by the mouse has a press behind it; after Tab, the next click must place
    // the cursor as usual.
    swallowPress_ = event->reason() == Qt::MouseFocusReason;
}

void NoteBox::mousePressEvent(QMouseEvent* event)
{
    if (std::exchange(swallowPress_, false) && event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    QPlainTextEdit::mousePressEvent(event);
}

void NoteBox::placeSideScrollBar()
{
    if (sideScrollBar_ == nullptr) return;
    const QScrollBar* own = verticalScrollBar();
    {
        // Without the blocker, shrinking the range from 40 to 10 while the bar stands at 30 would
        // clamp it to 10 and send that 10 to the box's own bar. The range is set before the value
        // because a value is clamped to the current range.
        const QSignalBlocker quiet(sideScrollBar_);
        sideScrollBar_->setRange(own->minimum(), own->maximum());
        sideScrollBar_->setPageStep(own->pageStep());
        sideScrollBar_->setValue(own->value());
    }
    const int width = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, sideScrollBar_);
    // right() is x + width - 1, so a box at x 10 and 100 wide gives 109 and the bar starts at 110.
    // Both share a parent, so the coordinates agree.
    sideScrollBar_->setGeometry(geometry().right() + 1, y(), width, height());
    // The bar is a sibling of the box, not its child, so hiding the box does not hide it;
    // hideEvent() comes here for that.
    sideScrollBar_->setVisible(isVisible() &&
                               sideScrollBar_->maximum() > sideScrollBar_->minimum());
    sideScrollBar_->raise();
}

void NoteBox::scrollContentsBy(int dx, int dy)
{
    QPlainTextEdit::scrollContentsBy(dx, dy);
    syncLater_.start();
}

void NoteBox::moveEvent(QMoveEvent* event)
{
    QPlainTextEdit::moveEvent(event);
    placeSideScrollBar();
}

void NoteBox::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    placeSideScrollBar();
}

void NoteBox::showEvent(QShowEvent* event)
{
    QPlainTextEdit::showEvent(event);
    placeSideScrollBar();
}

void NoteBox::hideEvent(QHideEvent* event)
{
    QPlainTextEdit::hideEvent(event);
    placeSideScrollBar();
}

void NoteBox::setLineSpacing(int spacing)
{
    lineSpacing_ = spacing;
    viewport()->update();
}

std::optional<int> NoteBox::sheetEnd() const
{
    const int fit = NoteLinesThatFit(noteFont_, lineSpacing_, PixelsPerInch());
    int line = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        const qreal blockTop = blockBoundingGeometry(block).translated(contentOffset()).top();
        for (int i = 0; layout != nullptr && i < layout->lineCount(); ++i, ++line) {
            if (line == fit) return static_cast<int>(blockTop + layout->lineAt(i).y());
        }
    }
    return std::nullopt;
}

void NoteBox::alignRightToLeftLines() const
{
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(document()->documentLayout());
    if (layout == nullptr) return;
    const QFontMetrics metrics(font());
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        layout->ensureBlockLayout(block);
        const QTextLayout* lines = block.layout();
        const QString text = block.text();
        for (int i = 0; lines != nullptr && i < lines->lineCount(); ++i) {
            QTextLine line = lines->lineAt(i);
            const QString shown = text.mid(line.textStart(), line.textLength());
            const int shift = shown.isRightToLeft()
                                  ? std::max(0, NoteBoxTextWidth - metrics.horizontalAdvance(shown))
                                  : 0;
            // The position is absolute, so repeating this at every paint does not add up, and a
            // line that is no longer right-to-left returns to the margin.
            line.setPosition(QPointF(InnerMargin + shift, line.y()));
        }
    }
}

void NoteBox::paintEvent(QPaintEvent* event)
{
    // The box lays every line out from the left; a right-to-left line goes
    // to the right edge, where the wallpaper draws it.
    alignRightToLeftLines();
    QPlainTextEdit::paintEvent(event);
    const std::optional<int> end = sheetEnd();
    if (!end || *end >= viewport()->height()) return;
    // Lines below the mark will run over the date and off the sheet.
    QPainter painter(viewport());
    // A mark scrolled off above, say at -30, tints the whole viewport from 0 and draws no dashed
    // line.
    const int top = std::max(*end, 0);
    painter.fillRect(QRect(0, top, viewport()->width(), viewport()->height() - top),
                     QColor(120, 90, 40, 40));
    if (*end >= 0) {
        painter.setPen(QPen(SheetEndColor, 1, Qt::DashLine));
        painter.drawLine(0, *end, viewport()->width(), *end);
    }
}

void NoteBox::setNoteFont(const NoteFont& font)
{
    noteFont_ = font;
    setFont(ToQFont(font, PixelsPerInch()));
    QPalette p = palette();
    p.setColor(QPalette::Text, NoteFontColor(font));
    setPalette(p);
}

QString NoteBox::noteText() const
{
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

QStringList NoteBox::displayLines() const
{
    return DisplayLines(toPlainText(), font(), NoteBoxTextWidth);
}

QStringList NoteBox::shownLines() const
{
    QStringList lines;
    const QTextDocument* doc = document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        const QString text = block.text();
        if (layout == nullptr || layout->lineCount() == 0) {
            lines.append(text);
            continue;
        }
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            lines.append(text.mid(line.textStart(), line.textLength()));
        }
    }
    // A final line break opens a line the wallpaper does not draw.
    if (!lines.isEmpty() && lines.last().isEmpty() && doc->blockCount() > 0 &&
        doc->lastBlock().text().isEmpty())
        lines.removeLast();
    // At most one line goes: an "a" followed by two line breaks yields "a" and one empty line, and
    // an empty note yields an empty list.
    return lines;
}

int NoteBox::room() const
{
    const QTextCursor cursor = textCursor();
    const int length = document()->characterCount() - 1;
    // Selected characters count as free: with a capacity of 100, 98 characters and 5 of them
    // selected, 7 fit. The result is negative when setPlainText() put in more than the capacity.
    return NoteCapacity - (length - (cursor.selectionEnd() - cursor.selectionStart()));
}

void NoteBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Tab && event->modifiers() == Qt::ControlModifier) {
        if (room() >= 1) insertPlainText(QStringLiteral("\t"));
        event->accept();
        return;
    }
    const bool inserts = !event->text().isEmpty() && event->text().at(0).isPrint();
    const bool breaks = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if ((inserts || breaks) && room() < 1) {
        event->accept();
        return;
    }
    // Shift+Return breaks the line like Return: a line separator of its own
    // would be saved as a character that no other program takes as a break.
    if (event->matches(QKeySequence::InsertLineSeparator)) {
        QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier,
                        event->text(), event->isAutoRepeat(), event->count());
        QPlainTextEdit::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void NoteBox::insertFromMimeData(const QMimeData* source)
{
    if (!source->hasText()) return;
    const QString text = UnifyLineBreaks(source->text());
    // Cut after the breaks are unified, so the count is of what goes in: with room for 4, a text
    // of 10 keeps its first 4. A negative room must become 0, because left() takes a negative
    // length as the whole text.
    textCursor().insertText(text.left(std::max(0, room())));
}
