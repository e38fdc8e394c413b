#pragma once

#include <QPlainTextEdit>
#include <QStringList>

#include "persist/NoteFont.h"

// The note box: multi-line, word wrap at the inner width the composition
// wraps at, Return inserts a line break, no frame, a 2-pixel inner margin,
// the note font on the sheet's yellow.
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

    // The lines the wallpaper draws: the text wrapped at the box's inner width.
    QStringList displayLines() const;

    // The lines as the box lays them out on screen.
    QStringList shownLines() const;

protected:
    // Typing and pasting stop at the note file's capacity, as a memo does,
    // so every note the box holds can be loaded again.
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Characters that still fit when the selection is replaced.
    int room() const;

    NoteFont noteFont_;
};
