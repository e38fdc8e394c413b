// SPDX-License-Identifier: MIT
#include "ui/NoteBox.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>

#include "compose/ComposeWallpaper.h"
#include "compose/note/DisplayLines.h"
#include "compose/note/NoteFontDrawing.h"
#include "desktop/PixelsPerInch.h"
#include "persist/NoteFile.h"
#include "util/LineBreaks.h"

namespace {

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

void NoteBox::paintEvent(QPaintEvent* event)
{
    QPlainTextEdit::paintEvent(event);
    const std::optional<int> end = sheetEnd();
    if (!end || *end >= viewport()->height()) return;
    // Lines below the mark will run over the date and off the sheet.
    QPainter painter(viewport());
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
    return lines;
}

int NoteBox::room() const
{
    const QTextCursor cursor = textCursor();
    const int length = document()->characterCount() - 1;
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
    textCursor().insertText(text.left(std::max(0, room())));
}
