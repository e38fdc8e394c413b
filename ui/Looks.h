// SPDX-License-Identifier: MIT
#pragma once

#include <QProxyStyle>

class QAbstractButton;
class QComboBox;
class QLineEdit;

// The window's two looks. "Protein": light, rounded, silvery buttons with
// black 8-point sans captions, and a near-white drop-down list with black
// border and arrow. "DeepBlue": blue-tinted fields with black borders, check
// box and menu.
void ApplyProteinLook(QAbstractButton* button);
void ApplyProteinLook(QComboBox* list);
void ApplyDeepBlueLook(QLineEdit* field);

// Fits the DeepBlue number field's font to its fixed width so that every
// whole number of [min, max], written the locale's way with its group
// separators, shows whole: a narrow face where one is installed, else a
// smaller size.
void FitNumberField(QLineEdit* field, int min, int max);

// Fits the list's font so that its widest entry shows whole in the list's
// fixed width, closed and open.
void FitListEntries(QComboBox* list);

// The DeepBlue check box indicator and the owner-drawn popup menu: items 21
// pixels high, separators 5, a 26-pixel grey bar on the left, white
// background, the selected item filled and framed in deep blue with white
// text, a black border.
class DeepBlueStyle : public QProxyStyle {
    Q_OBJECT

public:
    DeepBlueStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};

// The one DeepBlueStyle, owned by the application object so it outlives
// every widget that uses it.
DeepBlueStyle* DeepBlue();

// Menu metrics.
constexpr int MenuItemHeight = 21;
constexpr int MenuSeparatorHeight = 5;
constexpr int MenuBarWidth = 26;
