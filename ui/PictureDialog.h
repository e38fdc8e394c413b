// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <memory>

class QWidget;

// The picture dialog. Its file name is the program's current wallpaper
// picture: empty means none chosen, and a cancelled dialog leaves it as it was.
class PictureDialog {
public:
    virtual ~PictureDialog() = default;

    const QString& fileName() const { return fileName_; }
    void setFileName(const QString& fileName) { fileName_ = fileName; }

    // Runs the dialog; true when the user confirmed a file, which then is the file name.
    virtual bool execute(QWidget* parent) = 0;

protected:
    QString fileName_;
};

// "Select a picture for wall paper": filters for every picture the wallpaper
// reads, JPEG files and bitmaps, and a preview
// pane with the picture and its size in pixels.
std::unique_ptr<PictureDialog> MakeSystemPictureDialog();
