// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <vector>

// The processes (other than this one) whose environment holds any of
// `markers` ("NAME=value"): everything a test's private session started,
// including the helpers that outlive the program that started them.
std::vector<int> ProcessesWith(const QList<QByteArray>& markers);
