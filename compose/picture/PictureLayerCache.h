// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

#include "compose/picture/CanvasShrink.h"
#include "compose/picture/PictureDraw.h"

// The picture layers of the last composition (the picture drawn on each
// canvas, before any note), kept so that a composition that changes only
// the note or the date draws it on them instead of decoding and shrinking
// the picture again: for a large picture and a few monitors that is nearly
// all of its time.
//
// Layers are kept only in a folder of this user's that no one else may
// write to (created 0700 when missing), one file per canvas (0600), written
// beside and renamed into place. They are keyed by the picture file's
// identity (path, size, modification and change times, device and inode, a
// digest of its first and last blocks), `version` and every canvas's kind
// and size; keeping a new set removes every other. A file that is missing,
// short, damaged or of another key is a miss, and the picture is decoded.

// Keeps the layers in `folder` from now on, for drawings by a program of
// `version` (an empty folder: none are kept). Call it before any drawing
// starts.
void UsePictureLayerCache(const QString& folder, const QByteArray& version);

// The layers of one drawing of a picture onto canvases of these sizes.
class PictureLayers {
public:
    PictureLayers(const QString& picturePath, const CanvasSizes& sizes);
    ~PictureLayers();
    PictureLayers(const PictureLayers&) = delete;
    PictureLayers& operator=(const PictureLayers&) = delete;

    // Fills fresh canvases (as CanvasSizes asks) and hands `rows` their rows
    // from the kept layers. False, with nothing filled or handed, when they
    // are not all there and sound.
    [[nodiscard]] bool fill(PictureCanvases& canvases, const std::vector<CanvasRows*>& rows) const;

    // The canvases given by rows to draw the picture on instead of `rows`:
    // they record each row as it is drawn and pass it on.
    std::vector<CanvasRows*> recording(const std::vector<CanvasRows*>& rows);

    // After a drawing that succeeded: keeps the layers of `canvases` and of
    // the recorded rows, in place of any others. A layer that cannot be
    // written is no fault: the cache is only the cheaper way.
    void keep(const PictureCanvases& canvases);

private:
    struct Recorder;
    QString folder_;
    QByteArray key_;
    std::size_t imageLayers_;  // the canvases held whole, before those given by rows
    std::vector<std::unique_ptr<Recorder>> recorders_;
};
