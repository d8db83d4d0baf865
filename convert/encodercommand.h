#pragma once

#include "jobs/startrecord.h"

#include <QSize>
#include <QString>

#include <functional>
#include <optional>

namespace qeromux {

class JobListModel;

using FileExists = std::function<bool(const QString &path)>;

// The encoder's command line for one job, and what building it changed in the job.
struct EncoderCommand
{
    QString commandLine;          // empty: no output name could be found, do not start
    bool destPathChanged = false; // the output was renamed with "-1" because a file of that name exists
    bool sizeOptionsLeftOut = false; // the size step could not use the job's sizes (see below)
};

// The picture the encoder writes for a job (the size step): the "-s" size when
// one is given, and the borders computed around it. "Keep Original" keeps the
// shape of the source less its crop margins. Writes videoSize back as "WxH" when
// it named the source's own size.
struct OutputFrame
{
    enum Padding { NoPadding, TopBottom, LeftRight };
    bool hasSize = false; // a "-s" option is given: widthText "*" heightText
    QString widthText;
    QString heightText;
    Padding padding = NoPadding; // the pair of pad options given, even when its value is 0
    qint64 padTop = 0;
    qint64 padBottom = 0;
    qint64 padLeft = 0;
    qint64 padRight = 0;
    bool leftOut = false; // the job's sizes cannot be used (see composeEncoderCommand)
};
OutputFrame outputFrame(TStartRecord &job);

// The box of a job sized to fit ("-fit W*H"; see fittedSize for the frame written
// in it): none when videoSize names the source's own size, or when its sides are
// no positive whole numbers (then leftOut, and the job converts without it).
struct FitBox
{
    std::optional<QSize> size;
    bool leftOut = false;
};
FitBox fitBox(const TStartRecord &job);

// Builds the conversion command line of a job for vidmill. Writes back into the
// job: videoSize when it named the source's own size (now "WxH"), and destPath
// when a file of that name already exists. Shows nothing and asks nothing.
//
// A job with the size rule "Fit" gives "-fit W*H" instead of the size and padding
// options, "-maxrate" instead of "-b" and "-fpsmax" instead of "-r": vidmill scales the
// cropped picture down into the box, caps a constant-quality encode at the rate and
// lowers only a faster frame rate.
//
// A job whose sizes cannot be used (a width or height that is not a positive
// whole number, or a source of unknown size in "Keep Original") converts without
// any size or padding option rather than not at all: the picture keeps the size
// the encoder gives it, which is the least surprising result for a job the user
// already queued.
EncoderCommand composeEncoderCommand(TStartRecord &job, const FileExists &exists);

// The same for the job of a list row; taken tells the names that cannot be its
// output (files on disk, outputs of other jobs). A renamed output also shows in
// the row's Destination cell.
EncoderCommand buildEncoderCommand(JobListModel &jobs, int rowIndex, const FileExists &taken);

// A text as one argument of a command line split by the Windows rules: unchanged
// when it holds no blank, tab or double quote, else quoted with its quotes and the
// backslashes in front of them escaped. An empty text stays empty.
QString commandWord(const QString &text);

} // namespace qeromux
