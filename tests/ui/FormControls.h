// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <stdexcept>
#include <string>

// A control of the window found by its object name, the name the program
// knows it by (as `control<QComboBox>(form, "WallStype")`). A name the form
// does not have, or a control of another kind, fails the test.
template <typename Control>
Control* control(const QObject& form, const char* name)
{
    auto* found = form.findChild<Control*>(QLatin1String(name));
    if (found == nullptr)
        throw std::logic_error(std::string("the window has no ") +
                               Control::staticMetaObject.className() + " named " + name);
    return found;
}
