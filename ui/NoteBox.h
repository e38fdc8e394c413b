// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTimer>
#include <optional>

#include "persist/NoteFont.h"

// The note box: multi-line, word wrap at the inner width the composition
// wraps at, Return inserts a line break, no frame, a 2-pixel inner margin,
// the note font on the sheet's yellow.
class QScrollBar;

class NoteBox : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit NoteBox(QWidget* parent = nullptr);

    const NoteFont& noteFont() const { return noteFont_; }

    // The note exactly as the box holds it, every paragraph break as "\n".
    // Unlike toPlainText(), no-break spaces and line separators that came
    // with a loaded note stay what they are.
    QString noteText() const;
    void setNoteFont(const NoteFont& font);

    // Shows the first run's design text as a placeholder: the box's first
    // focus selects it all, so the first keystroke replaces it. Only as long
    // as the box still holds exactly that text.
    void showDesignText();
    // Any other text, a loaded note above all, is the user's own and is
    // never selected for them.
    void setPlainText(const QString& text);

    // The lines the wallpaper draws: the text wrapped at the box's inner width.
    QStringList displayLines() const;

    // The lines as the box lays them out on screen.
    QStringList shownLines() const;

    // Puts each right-to-left line against the right edge of the text
    // width, as the wallpaper draws it; the others start at the left.
    void alignRightToLeftLines() const;

    // The extra pixels between the wallpaper's note lines, which decide how
    // many lines the sheet holds.
    void setLineSpacing(int spacing);
    // Where in the box the sheet ends: the top of the first line that will
    // not fit on the wallpaper, in viewport pixels; none while all fit.
    std::optional<int> sheetEnd() const;

    // The scroll bar beside the box, shown while the note is taller than
    // the box; null for a box without a parent.
    QScrollBar* sideScrollBar() const { return sideScrollBar_; }

protected:
    // Typing and pasting stop at the note file's capacity, as a memo does,
    // so every note the box holds can be loaded again.
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Characters that still fit when the selection is replaced.
    int room() const;
    void placeSideScrollBar();

    NoteFont noteFont_;
    int lineSpacing_ = 0;
    // The design text waits for its first focus.
    bool placeholder_ = false;
    // The press that gave the placeholder its focus: it would put the
    // cursor in the text and undo the selection.
    bool swallowPress_ = false;
    QScrollBar* sideScrollBar_ = nullptr;
    QTimer syncLater_;
};

// The mark across the box where the sheet ends.
inline const QColor SheetEndColor(176, 96, 48);
