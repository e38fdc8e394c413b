// SPDX-License-Identifier: MIT
#include "compose/note/DisplayLines.h"

#include <QTextLayout>
#include <QTextOption>
#include <algorithm>

#include "util/LineBreaks.h"

namespace {

// Wraps one paragraph (no line breaks in it) the way the note box does: at
// word boundaries, and inside a word only when the word alone is too wide.
void AppendWrapped(const QString& paragraph, const QFont& font, int width, QStringList& lines)
{
    if (paragraph.isEmpty()) {
        lines.append(QString());
        return;
    }
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextLayout layout(paragraph, font);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines.append(
            paragraph.mid(line.textStart(), std::min(line.textLength(), MaxDisplayLineLength)));
    }
    layout.endLayout();
}

}  // namespace

QStringList DisplayLines(const QString& note, const QFont& font, int width)
{
    QStringList paragraphs = UnifyLineBreaks(note).split(QLatin1Char('\n'));
    // A final line break opens no display line of its own; nor does an empty note.
    if (paragraphs.last().isEmpty()) paragraphs.removeLast();

    QStringList lines;
    for (const QString& paragraph : paragraphs)
        AppendWrapped(paragraph, font, std::max(width, 1), lines);
    return lines;
}
