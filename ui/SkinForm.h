// SPDX-License-Identifier: MIT
#pragma once

#include <QLabel>

class Skin;

// The skin as the form's bottom control, `suiSkinForm1`: the frame picture
// shown under every other control, while its Skin shapes the window and
// lets the frame drag it.
class SkinForm : public QLabel {
    Q_OBJECT

public:
    // `window` is the form, which must be the picture's size.
    explicit SkinForm(QWidget* window);

    const Skin& skin() const { return *skin_; }

private:
    Skin* skin_;
};
