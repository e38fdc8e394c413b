#include "compose/PictureDraw.h"

#include <QFileInfo>

#include "compose/BmpPicture.h"
#include "compose/JpegPicture.h"

namespace {

// The file name's text from its last "." on, ASCII letters lowered, is
// ".bmp": only then is the file a bitmap.
bool HasBitmapExtension(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || name.size() - dot != 4) return false;
    static const char bitmap[] = ".bmp";
    for (int i = 0; i < 4; ++i) {
        char16_t c = name.at(dot + i).unicode();
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != static_cast<char16_t>(bitmap[i])) return false;
    }
    return true;
}

}  // namespace

void DrawPictureFile(const QString& path, QImage& canvas)
{
    if (HasBitmapExtension(path))
        DrawBmpFile(path, canvas);
    else
        DrawJpegFile(path, canvas);
}
