// SPDX-License-Identifier: MIT
#include "app/common/HeadlessPlatform.h"

#include <QByteArray>
#include <QtGlobal>

// Chooses Qt's offscreen platform through the environment when QT_QPA_PLATFORM, DISPLAY and
// WAYLAND_DISPLAY are all unset or empty.
void UseOffscreenWithoutDisplay()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}
