// SPDX-License-Identifier: MIT
#pragma once

class QWidget;
namespace Ui {
class TForm1;
}

// What the form file cannot carry: the window's faces with their stand-ins
// where a face is not installed, the colours that must hold under any
// theme, the Protein and DeepBlue looks, the note sheet's picture and the
// note box's design font.
void ApplyFormLooks(Ui::TForm1& ui, QWidget& form);
