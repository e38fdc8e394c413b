// SPDX-License-Identifier: MIT
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

#include "compose/Monitor.h"

// What one run of quillet-render composes; empty fields take Quillet's own
// files (see RenderCommand.h).
struct RenderOptions {
    QString settingsPath;
    QString notePath;
    QString picturePath;
    QString outputPath;
    QDate date;          // null: today
    bool apply = false;  // also make the output the desktop wallpaper
    // --screen: the monitors to compose for, side by side from x = 0, in
    // place of the desktop's; empty: the desktop's (with --apply) or none.
    Monitors screens;
    bool help = false;
    bool version = false;
};

// The largest monitor side --screen takes, in pixels, and its range of scales.
constexpr int ScreenSideMost = 16384;
constexpr double ScreenScaleLeast = 0.5;
constexpr double ScreenScaleMost = 8;

// Whether the run writes a single monitor's picture: one --screen and an
// output ending in ".png" (any letter case).
bool WritesOneScreenPicture(const RenderOptions& options);

// One-line summary of the arguments, for the usage message.
QString RenderUsage();

// Parses the arguments after the program name; nullopt when they are not
// understood (unknown option, missing or empty value, stray argument, bad
// date, bad or out-of-range --screen, a ".png" output with several
// --screen). `error` then says what was wrong.
std::optional<RenderOptions> ParseRenderOptions(const QStringList& arguments, QString& error);

// Only Quillet's own note and settings may be missing: a file the options
// name must be there, as a regular file. Throws QuilletError "Cannot open
// file %s" with the reason.
void RequireNamedFiles(const RenderOptions& options);
