// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "persist/NoteFile.h"

class NoteBox;
class QTimer;

// Keeps the note box's words on disk: loads the note file, writes it again a
// moment after the last change, or at the latest a little after the first
// change not yet written while typing goes on (so a crash, a lost display or
// a power cut takes at most that much typing), and whenever the window
// saves. A note file that exists but could not be loaded is never written
// over: what the user types then goes to a recovery file beside it. A note
// file that cannot be written sends the text to the recovery file as well.
class NoteKeeper : public QObject {
    Q_OBJECT

public:
    // `reportFailure` hears of a save made while typing that failed; it is
    // told once, and again only after a save has succeeded in between.
    NoteKeeper(NoteBox* box, std::function<void(const QString&)> reportFailure,
               QObject* parent = nullptr);

    // How long after the last change the note is written.
    static constexpr int SaveDelayMs = 1000;
    // How long after the first change not yet written it is written while
    // the changes keep coming.
    static constexpr int LongestWaitMs = 2000;

    // Loads the note at `notePath` into the box when the file exists, and
    // from then on keeps the box's text there. Throws as LoadNoteFile; the
    // box then keeps its text, and typing goes to the recovery file.
    void load(const QString& notePath);

    // Writes the box's text to the note file, or after a failed load to the
    // recovery file when anything was typed. Nothing before load() ran.
    // Throws "Cannot create file %s"; when the note file was the one that
    // could not be written, the text went to the recovery file and the
    // error says where.
    void save();

    // The file that holds what was typed after a failed load or save, once
    // written.
    const QString& recoveryFile() const { return recoveryPath_; }
    // What the user is told about it after a failed load; empty while there
    // is none (a failed save says it in its error).
    QString recoveryNotice() const;

private:
    void changed();
    void saveWhileTyping();
    void keepInRecoveryFile(const QString& text);
    QString recoveryPathFor() const;

    NoteBox* box_;
    std::function<void(const QString&)> reportFailure_;
    QTimer* timer_;
    QTimer* longestWait_;
    QString notePath_;
    LoadedNote loaded_;
    bool loadFailed_ = false;
    // The box's text as the file holds it: written or loaded last, or left
    // in the box by a load that failed.
    QString saved_;
    QString recoveryPath_;
    bool failureReported_ = false;
};
