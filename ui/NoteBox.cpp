#include "ui/NoteBox.h"

#include <QTextBlock>
#include <QTextLayout>

#include "compose/DisplayLines.h"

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
    setTabChangesFocus(false);
    document()->setDocumentMargin(InnerMargin);
    setViewportMargins(0, 0, 0, 0);
    setNoteFont(noteFont_);
}

void NoteBox::setNoteFont(const NoteFont& font)
{
    noteFont_ = font;
    setFont(ToQFont(font));
    QPalette p = palette();
    p.setColor(QPalette::Text, NoteFontColor(font));
    setPalette(p);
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
