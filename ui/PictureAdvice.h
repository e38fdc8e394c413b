// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include "compose/picture/PictureError.h"

// What the user can do about a picture that cannot be drawn.
inline const QString PictureAdvice = QStringLiteral("Choose another picture with Option.");

// Runs `step`; a picture's error comes out with its own lines first and the
// advice as its last.
template <typename Step>
auto WithPictureAdvice(Step&& step)
{
    try {
        return step();
    } catch (const PictureError& error) {
        throw QuilletError(error.text() + QLatin1Char('\n') + PictureAdvice);
    }
}
