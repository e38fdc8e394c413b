// SPDX-License-Identifier: MIT
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

// What one run of quillet-render composes; empty fields take Quillet's own
// files (see RenderCommand.h).
struct RenderOptions {
    QString settingsPath;
    QString notePath;
    QString picturePath;
    QString outputPath;
    QDate date;          // null: today
    bool apply = false;  // also make the output the desktop wallpaper
    bool help = false;
    bool version = false;
};

// One-line summary of the arguments, for the usage message.
QString RenderUsage();

// Parses the arguments after the program name; nullopt when they are not
// understood (unknown option, missing value, stray argument, bad date).
// `error` then says what was wrong.
std::optional<RenderOptions> ParseRenderOptions(const QStringList& arguments, QString& error);
