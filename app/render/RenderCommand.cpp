#include "app/render/RenderCommand.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <cstdio>

#include "QuilletBuild.h"
#include "compose/DisplayLines.h"
#include "compose/NoteFont.h"
#include "compose/NoteSheet.h"
#include "compose/PlacePicture.h"
#include "persist/NoteFile.h"
#include "persist/ProfileStrings.h"
#include "persist/SettingsFile.h"
#include "util/QuilletError.h"
#include "util/myapi.h"

namespace {

// The note box's text before the user has ever saved a note.
const QString DesignNote = QStringLiteral("Edit here...");

QString NoteText(const QString& path)
{
    if (!QFileInfo::exists(path)) return DesignNote;
    return LoadNote(path);
}

// Screen-independent stand-in until the application object can tell the
// screen's pixels per inch; Finish() sets the real height from the size.
constexpr int ProvisionalPixelsPerInch = 96;

// The quillet-apply helper: beside this program in a build tree, in the
// helpers' folder when installed (bin/ and libexec/ of the same prefix).
QString ApplyHelperPath()
{
    const QString directory = QCoreApplication::applicationDirPath();
    const QString beside = directory + QStringLiteral("/quillet-apply");
    if (QFileInfo(beside).isExecutable()) return beside;
    return QDir::cleanPath(directory + QLatin1Char('/') +
                           QLatin1String(HelperDirectoryFromProgram) +
                           QStringLiteral("/quillet-apply"));
}

// One desktop step, done by the quillet-apply helper: a render without
// --apply then never loads the desktop's libraries. The helper's last line of
// a failure is the error; what it printed before (library warnings) passes
// through.
void RunApplyStep(const QStringList& arguments)
{
    const QString program = ApplyHelperPath();
    QProcess helper;
    helper.start(program, arguments);
    if (!helper.waitForStarted(-1))
        throw QuilletError(QStringLiteral("Cannot run %1: %2").arg(program, helper.errorString()));
    helper.waitForFinished(-1);
    QStringList lines = QString::fromLocal8Bit(helper.readAllStandardError())
                            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const bool failed = helper.exitStatus() != QProcess::NormalExit || helper.exitCode() != 0;
    const QString error = failed && !lines.isEmpty() ? lines.takeLast() : QString();
    for (const QString& line : lines) {
        std::fputs(line.toLocal8Bit().constData(), stderr);
        std::fputc('\n', stderr);
    }
    if (failed)
        throw QuilletError(!error.isEmpty() ? error : QStringLiteral("%1 failed").arg(program));
}

// Decodes the note sheet and renders the note's glyphs once, on a scratch
// picture of the canvas's format, while the picture is still being decoded:
// drawing the note on the picture afterwards only copies them from the caches.
void WarmNoteDrawing(const CompositionInputs& inputs)
{
    NoteSheet();
    const QFont font = ToQFont(inputs.font);
    QImage scratch(WallCanvasWidth, 1, QImage::Format_RGB32);
    const QFontMetrics metrics(font, &scratch);
    scratch = QImage(WallCanvasWidth, std::max(1, metrics.ascent() + metrics.descent()),
                     QImage::Format_RGB32);
    scratch.fill(Qt::black);
    QPainter painter(&scratch);
    painter.setFont(font);
    painter.setPen(NoteFontColor(inputs.font));
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.drawText(QPoint(0, metrics.ascent()),
                     QLocale().toString(inputs.today, QLocale::ShortFormat));
    // A note far longer than the canvas shows only its first lines.
    constexpr qsizetype WarmLinesMost = 100;
    for (qsizetype i = 0; i < std::min(inputs.noteLines.size(), WarmLinesMost); ++i)
        painter.drawText(QPoint(0, metrics.ascent()), inputs.noteLines[i]);
}

}  // namespace

RenderJob::RenderJob(const RenderOptions& options) : options_(options)
{
    // Quillet's own settings file: its program file "quillet" gives "quillet.INI".
    const QString settingsPath = !options_.settingsPath.isEmpty()
                                     ? options_.settingsPath
                                     : SettingsPathFor(AppPath(), QStringLiteral("quillet"));
    // The picture is the longest step: it starts before anything else is read.
    picturePath_ = !options_.picturePath.isEmpty()
                       ? options_.picturePath
                       : ReadProfileString(settingsPath, QStringLiteral("Option"),
                                           QStringLiteral("WallPic"), QString());
    if (picturePath_.isEmpty())
        throw QuilletError(
            QStringLiteral(
                "No wallpaper picture is set in %1; choose one in Quillet or pass --picture FILE")
                .arg(settingsPath));
    picture_ = std::make_unique<PictureDrawing>(picturePath_);
    settings_ = LoadIni(settingsPath, WallSettings{}, ProvisionalPixelsPerInch);
}

QString RenderJob::AppPath()
{
    // Looked up only when a default needs it: it may be created on demand.
    if (appPath_.isEmpty()) appPath_ = GetAppPath();
    return appPath_;
}

QString RenderJob::Finish()
{
    CompositionInputs inputs;
    inputs.picturePath = picturePath_;
    inputs.noteX = settings_.noteX;
    inputs.noteY = settings_.noteY;
    inputs.spacing = settings_.spacing;
    inputs.font = settings_.font;
    SetNoteFontSize(inputs.font, inputs.font.size, PixelsPerInch());
    const QString note =
        NoteText(!options_.notePath.isEmpty() ? options_.notePath : AppPath() + NoteFileName);
    inputs.noteLines = DisplayLines(note, ToQFont(inputs.font), NoteBoxTextWidth);
    inputs.today = options_.date.isValid() ? options_.date : QDate::currentDate();
    inputs.outputPath =
        !options_.outputPath.isEmpty() ? options_.outputPath : OutputPathFor(AppPath());
    // The save and close command's order: desktop values, composition, wallpaper.
    if (options_.apply)
        RunApplyStep({QStringLiteral("values"), QString::number(settings_.styleIndex)});
    WarmNoteDrawing(inputs);
    QImage canvas = picture_->Take();
    const QString output = DrawNoteAndWrite(canvas, inputs);
    if (options_.apply) RunApplyStep({QStringLiteral("wallpaper"), output});
    return output;
}

QString RunRender(const RenderOptions& options) { return RenderJob(options).Finish(); }
