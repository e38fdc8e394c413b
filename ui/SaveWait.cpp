// SPDX-License-Identifier: MIT
#include "ui/SaveWait.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>

// The wait callback shows a busy cursor and lets the window repaint.
SaveWait::SaveWait()
    : wait_([this] {
          // Qt stacks override cursors, so one push must match the destructor's one restore.
          if (!busy_) QApplication::setOverrideCursor(Qt::BusyCursor);
          busy_ = true;
          QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                          QEventLoop::ExcludeSocketNotifiers);
      })
{
}

SaveWait::~SaveWait()
{
    if (busy_) QApplication::restoreOverrideCursor();
}
