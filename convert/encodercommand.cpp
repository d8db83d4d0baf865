#include "convert/encodercommand.h"

#include "convert/rounding.h"
#include "jobs/joblistmodel.h"
#include "platform/processes.h"
#include "profiles/profileaccess.h"
#include "tools/outputnames.h"

#include <QFileInfo>
#include <QSet>

#include <optional>

namespace qeromux {

namespace {

const QLatin1Char star('*');
const QLatin1Char ex('x');

// The number of a field with a unit: the text before the first unit word, less
// the one character in front of it ("1200 kbps" gives "1200"). Empty without the unit.
QString unitNumber(const QString &field, QLatin1StringView unit)
{
    const qsizetype at = field.indexOf(unit);
    if (at < 0)
        return {};
    return field.left(qMax<qsizetype>(0, at - 1));
}

// A size the encoder can use: decimal digits only, above zero.
std::optional<qint64> positiveSize(const QString &text)
{
    if (text.isEmpty() || text.size() > 9)
        return std::nullopt;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    const qint64 value = text.toLongLong();
    if (value <= 0)
        return std::nullopt;
    return value;
}

// A margin as the encoder reads it: a whole number of pixels; anything else cuts nothing.
qint64 marginPixels(const QString &text)
{
    return positiveSize(text.trimmed()).value_or(0);
}

qint64 madeEven(qint64 value)
{
    return value % 2 == 1 ? value + 1 : value;
}

// The picture's side between two even pads, so that picture and pads make exactly the
// profile's side: devices refuse a larger frame, so a pad made even is taken from the
// picture, which stays even itself.
qint64 pictureWithin(qint64 side, qint64 evenPad)
{
    const qint64 picture = side - 2 * evenPad;
    return picture % 2 == 0 ? picture : picture - 1;
}

// Step 13 as options: the padding pair that was computed, then the size.
QString sizeOptions(const OutputFrame &frame)
{
    if (!frame.hasSize)
        return {};
    QString out;
    if (frame.padding == OutputFrame::TopBottom)
        out = QStringLiteral("  -padtop %1  -padbottom %1").arg(frame.padTop);
    else if (frame.padding == OutputFrame::LeftRight)
        out = QStringLiteral("  -padleft %1  -padright %1").arg(frame.padLeft);
    return out + QStringLiteral("  -s ") + commandWord(frame.widthText + star + frame.heightText);
}

// The box as "-fit" takes it. vidmill scales the cropped picture down itself, because
// only it knows the shape the picture is shown at (rotation, pixel aspect). Nothing
// without a usable box.
QString fitOption(const TStartRecord &job, bool &leftOut)
{
    const FitBox box = fitBox(job);
    leftOut = box.leftOut;
    if (!box.size)
        return {};
    return QStringLiteral("  -fit  ") + commandWord(QStringLiteral("%1*%2").arg(box.size->width()).arg(box.size->height()));
}

// The output-name step: a free name in the same folder; empty when none is left.
QString freeOutputPath(const QString &destPath, const QString &outExt, const FileExists &exists)
{
    QString path = destPath;
    QSet<QString> tried{path};
    while (exists(path)) {
        const QString next = withMinusOne(path, outExt);
        if (tried.contains(next))
            return {};
        tried.insert(next);
        path = next;
    }
    return path;
}

} // namespace

QString commandWord(const QString &text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('"'))
            return platform::quoteCommandArgument(text);
    }
    return text;
}

FitBox fitBox(const TStartRecord &job)
{
    FitBox box;
    const QString size = job.videoSize;
    qsizetype at = size.indexOf(star);
    if (at < 0)
        at = size.indexOf(ex);
    if (at < 0)
        return box; // the source's own size: nothing to fit into
    const std::optional<qint64> w = positiveSize(size.left(at));
    const std::optional<qint64> h = positiveSize(size.mid(at + 1));
    if (!w || !h) {
        box.leftOut = true;
        return box;
    }
    box.size = QSize(int(*w), int(*h));
    return box;
}

OutputFrame outputFrame(TStartRecord &job)
{
    OutputFrame frame;
    QString &widthText = frame.widthText;
    QString &heightText = frame.heightText;
    const QString size = job.videoSize;
    if (const qsizetype at = size.indexOf(star); at >= 0) {
        widthText = size.left(at);
        heightText = size.mid(at + 1);
    } else if (const qsizetype at = size.indexOf(ex); at >= 0) {
        widthText = size.left(at);
        heightText = size.mid(at + 1);
    } else {
        widthText = QString::number(job.srcWidth);
        heightText = QString::number(job.srcHeight);
        job.videoSize = widthText + ex + heightText;
    }

    const std::optional<qint64> w = positiveSize(widthText);
    const std::optional<qint64> h = positiveSize(heightText);
    const int mode = job.zoomMode;
    if (mode < 0 || mode > 3)
        return frame;
    // The picture keeps the shape of what is left after cropping.
    const qint64 keptW = job.srcWidth - marginPixels(job.cropLeft) - marginPixels(job.cropRight);
    const qint64 keptH = job.srcHeight - marginPixels(job.cropTop) - marginPixels(job.cropBottom);
    if (!w || !h || (mode == 1 && (job.srcWidth <= 0 || job.srcHeight <= 0 || keptW <= 0 || keptH <= 0))) {
        frame.leftOut = true;
        return frame;
    }
    if (mode == 0) {
        // Only a size written with "*" is passed on; the picture is stretched to it.
        frame.hasSize = job.videoSize.text().contains(star);
        return frame;
    }

    frame.hasSize = true;
    const qint64 W = *w;
    const qint64 H = *h;
    const qint64 shapeW = mode == 1 ? keptW : mode == 2 ? 16 : 4;
    const qint64 shapeH = mode == 1 ? keptH : mode == 2 ? 9 : 3;
    // W/H against shapeW/shapeH, compared exactly.
    const qint64 lhs = W * shapeH;
    const qint64 rhs = shapeW * H;
    if (lhs < rhs) {
        qint64 newH = madeEven(roundHalfEven(W * shapeH, shapeW));
        qint64 pad = (H - newH) / 2;
        if (mode == 1) {
            pad = madeEven(pad); // the fixed shapes keep their top and bottom pad as it comes
            newH = pictureWithin(H, pad);
        }
        frame.padding = OutputFrame::TopBottom;
        frame.padTop = frame.padBottom = pad;
        heightText = QString::number(newH);
    } else if (lhs > rhs) {
        const qint64 pad = madeEven((W - madeEven(roundHalfEven(H * shapeW, shapeH))) / 2);
        frame.padding = OutputFrame::LeftRight;
        frame.padLeft = frame.padRight = pad;
        widthText = QString::number(pictureWithin(W, pad));
    }
    return frame;
}

EncoderCommand composeEncoderCommand(TStartRecord &job, const FileExists &exists)
{
    EncoderCommand result;
    QString line = QStringLiteral("vidmill ") + QStringLiteral(QEROMUX_TOOL_MARKER);
    const auto add = [&line](const QString &piece) { line += piece; };
    const QString videoCodec = job.videoCodec;
    const QString audioCodec = job.audioCodec;
    // Sized to fit: the bit rate caps a constant-quality encode, the frame rate is a ceiling.
    const bool fit = job.sizeRule == sizeRuleFit;

    add(QStringLiteral(" -y -i ") + platform::quoteCommandArgument(job.sourcePath));
    add(QStringLiteral("  -ss  ") + commandWord(job.startTime));
    add(QStringLiteral("  -t  ") + commandWord(job.selLength.left(8)));
    if (videoCodec == QLatin1String("h264"))
        add(QStringLiteral(" -vcodec libx264  -y"));
    else
        add(QStringLiteral("  -vcodec  ") + commandWord(videoCodec));
    if (const QString rate = job.videoBitRate; rate.contains(QLatin1String("kbps")))
        add((fit ? QStringLiteral("  -maxrate ") : QStringLiteral("  -b "))
            + commandWord(unitNumber(rate, QLatin1String("kbps")) + QLatin1Char('k')));
    if (const QString fps = job.frameRate; fps != QLatin1String("Auto"))
        add((fit ? QStringLiteral("  -fpsmax  ") : QStringLiteral("  -r  ")) + commandWord(fps));
    if (audioCodec == QLatin1String("wma"))
        add(QStringLiteral(" -acodec  wmav2"));
    else
        add(QStringLiteral("  -acodec  ") + commandWord(audioCodec));
    add(QStringLiteral("  -ac  ") + commandWord(job.channels.text().left(1)));
    if (const QString hz = unitNumber(job.sampleRate, QLatin1String("Hz")); !hz.isEmpty())
        add(QStringLiteral("  -ar  ") + commandWord(hz));
    if (const QString rate = job.audioBitRate; rate.contains(QLatin1String("kbps")))
        add(QStringLiteral(" -ab ") + commandWord(unitNumber(rate, QLatin1String("kbps")) + QLatin1Char('k'))
            + QStringLiteral("  -qscale 6"));
    if (videoCodec != QLatin1String("wmv2"))
        add(QStringLiteral(" -threads 3"));

    if (fit) {
        add(fitOption(job, result.sizeOptionsLeftOut));
    } else {
        const OutputFrame frame = outputFrame(job);
        result.sizeOptionsLeftOut = frame.leftOut;
        const QString &widthText = frame.widthText;
        const QString &heightText = frame.heightText;
        add(sizeOptions(frame));
        if (videoCodec == QLatin1String("xvid") && positiveSize(widthText) && positiveSize(heightText))
            add(QStringLiteral("  -aspect  ") + commandWord(widthText + QLatin1Char(':') + heightText));
    }

    const std::pair<QLatin1StringView, const BoundedText<5> *> crops[] = {
        {QLatin1String("  -croptop  "), &job.cropTop},
        {QLatin1String("  -cropleft  "), &job.cropLeft},
        {QLatin1String("  -cropright  "), &job.cropRight},
        {QLatin1String("  -cropbottom  "), &job.cropBottom},
    };
    for (const auto &[option, value] : crops) {
        if (!value->isEmpty())
            add(option + commandWord(*value));
    }
    add(QStringLiteral("   -vol  ") + QString::number(job.volume));
    // The sound and subtitles the user chose; none chosen gives the line it always gave.
    if (job.audioStream >= 0)
        add(QStringLiteral("  -atrack  ") + QString::number(job.audioStream));
    if (job.subtitleStream >= 0)
        add(QStringLiteral("  -strack  ") + QString::number(job.subtitleStream));
    else if (!job.subtitleFile.isEmpty())
        add(QStringLiteral("  -subfile  ") + platform::quoteCommandArgument(job.subtitleFile));

    const QString output = freeOutputPath(job.destPath, job.outExt, exists);
    if (output.isEmpty())
        return result;
    if (output != job.destPath) {
        job.destPath = output;
        result.destPathChanged = true;
    }
    add(QStringLiteral("   ") + platform::quoteCommandArgument(job.destPath));
    result.commandLine = line;
    return result;
}

EncoderCommand buildEncoderCommand(JobListModel &jobs, int rowIndex, const FileExists &taken)
{
    // The size and output-name steps may write the record.
    EncoderCommand command;
    jobs.updateRecord(rowIndex, [&](TStartRecord &job) { command = composeEncoderCommand(job, taken); });
    if (command.destPathChanged)
        jobs.setDestination(rowIndex, QFileInfo(jobs.record(rowIndex).destPath).fileName());
    return command;
}

} // namespace qeromux
