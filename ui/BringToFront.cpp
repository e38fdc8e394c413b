// SPDX-License-Identifier: MIT
#include "ui/BringToFront.h"

#include <QWidget>

void BringToFront(QWidget& window)
{
    window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window.show();
    window.raise();
    window.activateWindow();
}
