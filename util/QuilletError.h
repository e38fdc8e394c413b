#pragma once

#include <QString>

#include <stdexcept>

// Every failure the user must hear about travels as one of these; the
// application object shows its text in an error box.
class QuilletError : public std::runtime_error {
public:
    explicit QuilletError(const QString& text)
        : std::runtime_error(text.toStdString()), text_(text) {}

    const QString& text() const noexcept { return text_; }

private:
    QString text_;
};
