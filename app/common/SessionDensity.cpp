// SPDX-License-Identifier: MIT
#include "app/common/SessionDensity.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include "desktop/DesktopFailure.h"
#include "desktop/PixelsPerInch.h"

namespace {

// Finds a font density from environment variables or the X server's Xft.dpi, and words its origin
// for the user. DensityWithoutPlatform is the way in: it looks at QT_FONT_DPI first, then goes by
// the first platform listed. Where nothing gives a figure, fontDpi stays empty and only the source
// text is filled.
std::optional<int> PositiveNumber(const char* variable)
{
    bool isNumber = false;
    const int value = qEnvironmentVariableIntValue(variable, &isNumber);
    if (!isNumber || value <= 0) return std::nullopt;
    return value;
}

SessionDensity OnX11()
{
    const QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty()) return {std::nullopt, QStringLiteral("the default")};
    try {
        if (const std::optional<int> xft = XftPixelsPerInch(display))
            return {xft, QStringLiteral("Xft.dpi %1 of the X display %2").arg(*xft).arg(display)};
        return {std::nullopt,
                QStringLiteral("the default; the X display %1 sets no Xft.dpi").arg(display)};
    } catch (const DesktopFailure& failure) {
        // An X server that fails to answer is no error here: its cause becomes part of the source
        // text.
        return {std::nullopt, QStringLiteral("the default; %1").arg(failure.cause())};
    }
}

}  // namespace

SessionDensity DensityWithoutPlatform(const QByteArray& platforms)
{
    // fontDpi stays empty because the environment already holds this figure.
    if (const std::optional<int> fontDpi = PositiveNumber("QT_FONT_DPI"))
        return {std::nullopt, QStringLiteral("QT_FONT_DPI %1").arg(*fontDpi)};
    // Options after a colon are dropped: "wayland:x;xcb" gives "wayland".
    const QByteArray first = platforms.split(';').constFirst().split(':').constFirst().trimmed();
    if (first == "xcb") return OnX11();
    if (first.startsWith("wayland")) {
        // Qt's Wayland screens take their scale from the compositor, which
        // cannot be asked here, unless the user forces a figure.
        if (const std::optional<int> forced = PositiveNumber("QT_WAYLAND_FORCE_DPI"))
            return {forced, QStringLiteral("QT_WAYLAND_FORCE_DPI %1").arg(*forced)};
    }
    return {std::nullopt, QStringLiteral("the default")};
}
