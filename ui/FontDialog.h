// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "persist/NoteFont.h"

class QWidget;

// The font dialog: face, style, size, underline, strike-out and colour.
class FontDialog {
public:
    virtual ~FontDialog() = default;

    const NoteFont& font() const { return font_; }
    void setFont(const NoteFont& font) { font_ = font; }

    // Runs the dialog preset with font(); true when the user confirmed, and
    // font() then holds the choice.
    virtual bool execute(QWidget* parent) = 0;

protected:
    NoteFont font_;
};

std::unique_ptr<FontDialog> MakeSystemFontDialog();
