// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <stdexcept>

// A backend could not tell its desktop; cause() says why in a few words and
// ends up inside the error the user sees.
class DesktopFailure : public std::runtime_error {
public:
    explicit DesktopFailure(const QString& cause)
        : std::runtime_error(cause.toStdString()), cause_(cause)
    {
    }

    const QString& cause() const noexcept { return cause_; }

private:
    QString cause_;
};
