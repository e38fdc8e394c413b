// SPDX-License-Identifier: MIT
#pragma once

#include "persist/WallSettings.h"

class QWidget;

// The window's working state lives in its controls: a key of the settings
// file named after a control of `form` (UpDownX, UpDownY, LineUpDown,
// WallStype, WallPath) is that control's value, whatever its kind (spin
// buttons: their position; a list: its entry; a field: its text). The other
// keys have no control of their own: the window's place, the note box's
// font and the picture dialog's file name are the window's to copy.

// Each key named after a control of `form` takes the control's value.
void ReadBoundControls(const QWidget& form, WallSettings& settings);
// Each control of `form` a key is named after takes the key's value; a list
// given an entry it does not have selects none.
void WriteBoundControls(QWidget& form, const WallSettings& settings);
