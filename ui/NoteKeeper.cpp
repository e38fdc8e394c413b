// SPDX-License-Identifier: MIT
#include "ui/NoteKeeper.h"

#include <QFileInfo>
#include <QTimer>
#include <optional>

#include "ui/NoteBox.h"
#include "util/QuilletError.h"

NoteKeeper::NoteKeeper(NoteBox* box, std::function<void(const QString&)> reportFailure,
                       QObject* parent)
    : QObject(parent),
      box_(box),
      reportFailure_(std::move(reportFailure)),
      timer_(new QTimer(this)),
      longestWait_(new QTimer(this))
{
    timer_->setSingleShot(true);
    timer_->setInterval(SaveDelayMs);
    longestWait_->setSingleShot(true);
    longestWait_->setInterval(LongestWaitMs);
    for (QTimer* timer : {timer_, longestWait_})
        connect(timer, &QTimer::timeout, this, &NoteKeeper::saveWhileTyping);
    connect(box_->document(), &QTextDocument::contentsChanged, this, &NoteKeeper::changed);
}

void NoteKeeper::load(const QString& notePath)
{
    notePath_ = notePath;
    saved_ = box_->noteText();
    if (!QFileInfo::exists(notePath)) return;
    loadFailed_ = true;
    loaded_ = LoadNoteFile(notePath);
    box_->setPlainText(loaded_.text);
    saved_ = box_->noteText();
    loadFailed_ = false;
}

void NoteKeeper::changed()
{
    if (notePath_.isEmpty()) return;
    // Restarted by every change: the save comes a moment after the last one,
    // unless the changes keep coming past the longest wait.
    timer_->start();
    if (!longestWait_->isActive()) longestWait_->start();
}

void NoteKeeper::save()
{
    timer_->stop();
    longestWait_->stop();
    if (notePath_.isEmpty()) return;
    const QString text = box_->noteText();
    if (!loadFailed_) {
        if (const std::optional<QString> failure =
                CaughtError([&] { SaveNote(notePath_, text, loaded_); })) {
            // What the user typed is never lost with the note file: a link
            // that is not theirs to follow, a folder gone read-only.
            keepInRecoveryFile(text);
            saved_ = text;
            throw QuilletError(
                QStringLiteral("%1\nWhat you typed is kept in %2.").arg(*failure, recoveryPath_));
        }
    } else {
        if (recoveryPath_.isEmpty() && text == saved_) return;
        keepInRecoveryFile(text);
    }
    saved_ = text;
}

void NoteKeeper::keepInRecoveryFile(const QString& text)
{
    if (recoveryPath_.isEmpty()) recoveryPath_ = recoveryPathFor();
    SaveNote(recoveryPath_, text);
}

void NoteKeeper::saveWhileTyping()
{
    if (box_->noteText() == saved_) return;
    const std::optional<QString> failure = CaughtError([this] { save(); });
    if (failure && !failureReported_) reportFailure_(*failure);
    failureReported_ = failure.has_value();
}

QString NoteKeeper::recoveryPathFor() const
{
    const QFileInfo note(notePath_);
    const QString stem = note.absolutePath() + QLatin1Char('/') + note.completeBaseName();
    const QString suffix = note.suffix().isEmpty() ? QString() : QLatin1Char('.') + note.suffix();
    // Recovery files of earlier runs are the user's to read: a new one never
    // replaces them.
    QString path = stem + QStringLiteral("-recovered") + suffix;
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = stem + QStringLiteral("-recovered-%1").arg(n) + suffix;
    return path;
}

QString NoteKeeper::recoveryNotice() const
{
    if (recoveryPath_.isEmpty() || !loadFailed_) return {};
    return QStringLiteral(
               "The note in %1 could not be loaded, so it was left as it is. What you "
               "typed is kept in %2.")
        .arg(notePath_, recoveryPath_);
}
