// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <exception>
#include <new>
#include <optional>
#include <stdexcept>

// Every failure the user must hear about travels as one of these; the
// application object shows its text in an error box.
class QuilletError : public std::runtime_error {
public:
    explicit QuilletError(const QString& text) : std::runtime_error(text.toStdString()), text_(text)
    {
    }

    const QString& text() const noexcept { return text_; }

private:
    QString text_;
};

// Runs `step` and returns the text of the error that ended it, if one did.
// The one place where errors are caught: the error box, the command-line
// programs' standard error and the message loop all take the text from here.
template <typename Step>
std::optional<QString> CaughtError(Step&& step)
{
    try {
        step();
    } catch (const QuilletError& error) {
        return error.text();
    } catch (const std::bad_alloc&) {
        // Its own text, "std::bad_alloc", tells the user nothing.
        return QStringLiteral("Out of memory: there is not enough memory to finish this");
    } catch (const std::exception& error) {
        return QString::fromLocal8Bit(error.what());
    }
    return std::nullopt;
}
