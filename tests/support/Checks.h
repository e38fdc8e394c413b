// SPDX-License-Identifier: MIT
#pragma once

// Checks shared by the tests: an error's text, a bounded wait, and a picture
// comparison that tells where two pictures first differ.

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <functional>

// The text of the error `action` raised, empty when it raised none.
QString ErrorOf(const std::function<void()>& action);

// Polls `ready` until it holds or `milliseconds` have passed; whether it held.
bool WaitFor(const std::function<bool()>& ready, int milliseconds);

// Whether the two pictures have the same size and pixels (compared as
// RGB32). On a mismatch the message names the first differing pixel with
// both colours, and the actual picture is saved as a PNG beside the test
// log, named after the running test.
::testing::AssertionResult SamePixels(const QImage& actual, const QImage& expected);
