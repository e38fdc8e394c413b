// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// What a start of quillet asks for.
enum class StartRequest {
    Window,  // the window, which looks for "change" itself
    Quit,    // a first argument "/quit", exactly so
    Help,
    Version,
};

// Reads the arguments after the program name without the application object,
// so --help and --version answer where no display is. Options may only come
// before the first other argument: whatever follows "/quit" or "change" is
// never taken for one. Qt's own options (-platform, -session, ...) are left
// for the application object. An option it does not know is left out of
// the request and its spelling added to `ignored`: a launcher's or a
// script's extra argument still opens the window. nullopt for a missing
// value or one given to an option that takes none; `error` then says what
// was wrong.
std::optional<StartRequest> ParseStartRequest(const QStringList& arguments, QString& error,
                                              QStringList& ignored);

// The usage, for --help and after an error.
QString StartUsage();

// Whether the command-line arguments (after the program name) ask for the
// folder automation: a first argument "change", its ASCII letters in any case.
bool AsksForFolderAutomation(const QStringList& arguments);
