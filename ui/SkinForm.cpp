// SPDX-License-Identifier: MIT
#include "ui/SkinForm.h"

#include "ui/Skin.h"

// Shows the skin's picture, taken again at each redraw; the window owns the Skin.
SkinForm::SkinForm(QWidget* window) : QLabel(window), skin_(new Skin(window))
{
    setPixmap(skin_->picture());
    connect(skin_, &Skin::redrawn, this, [this] { setPixmap(skin_->picture()); });
}
