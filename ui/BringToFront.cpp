// SPDX-License-Identifier: MIT
#include "ui/BringToFront.h"

#include <QWidget>

#include "desktop/ShowDesktop.h"

// Clears only the minimised flag, so a maximised window comes back maximised; LeaveShowDesktop()
// runs before that.
void BringToFront(QWidget& window)
{
    LeaveShowDesktop();
    window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window.show();
    window.raise();
    window.activateWindow();
}
