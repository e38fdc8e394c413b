// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>

// Whether the command-line arguments (after the program name) ask for the
// folder automation: a first argument "change", its ASCII letters in any case.
bool AsksForFolderAutomation(const QStringList& arguments);
