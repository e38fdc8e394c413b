// SPDX-License-Identifier: MIT
#pragma once

#include "util/QuilletError.h"

// A picture that cannot be drawn: missing, unreadable, not a picture of its
// kind, damaged or too large. Another picture is the way on, which the
// window adds to the text; the command line says the text alone.
class PictureError : public QuilletError {
public:
    using QuilletError::QuilletError;
};
