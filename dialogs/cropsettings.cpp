/*
 * Does the crop dialog's calculations and text handling without touching a widget. Margins are
 * converted between the job's texts and integers, then cropLayout applies them to a copy of the
 * job and asks outputFrame and fitBox for the resulting sizes. describeLayout turns that layout
 * into one line of text. Other functions write and read the text exchanged with vidmill, choose
 * the moment for the still and place the volume bubble.
 */
#include "dialogs/cropsettings.h"

#include "convert/encodercommand.h"
#include "profiles/profileaccess.h"
#include "tools/fittedsize.h"
#include "platform/processes.h"
#include "tools/converterror.h"
#include "tools/timecode.h"

#include <QRegularExpression>

#include <algorithm>

namespace qeromux {

namespace {

// Never fails: " 12 " gives 12, "250" gives 100, and both "-4" and "abc" give 0.
int marginOf(const QString &text)
{
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::clamp(value, 0, cropMarginMaximum) : 0;
}

// The counterpart of marginOf: 0 becomes an empty text, which marginOf reads back as 0.
QString marginText(int value)
{
    return value > 0 ? QString::number(value) : QString();
}

// Rounds down to even before clamping: 13 gives 12 and 140 gives 100. The limits are even
// themselves, so the result stays even.
int evenMargin(int value)
{
    return std::clamp(value - value % 2, 0, cropMarginMaximum);
}

} // namespace

CropSettings cropSettingsOf(const TStartRecord &job)
{
    CropSettings s;
    // The range matches the four entries of the dialog's zoom box, so the result can be used as
    // its index.
    s.zoomMode = std::clamp(job.zoomMode, 0, 3);
    s.top = marginOf(job.cropTop);
    s.left = marginOf(job.cropLeft);
    s.right = marginOf(job.cropRight);
    s.bottom = marginOf(job.cropBottom);
    return s;
}

void storeCropSettings(TStartRecord &job, const CropSettings &settings)
{
    job.zoomMode = settings.zoomMode;
    job.cropTop = marginText(settings.top);
    job.cropLeft = marginText(settings.left);
    job.cropRight = marginText(settings.right);
    job.cropBottom = marginText(settings.bottom);
}

CropLayout cropLayout(const TStartRecord &job, const CropSettings &settings)
{
    // outputFrame and fitBox read the margins from a job record, so the settings go into a copy
    // and the caller's job stays untouched.
    TStartRecord edited = job;
    storeCropSettings(edited, settings);
    const OutputFrame frame = outputFrame(edited);

    CropLayout layout;
    if (job.srcWidth > 0 && job.srcHeight > 0) {
        layout.source = QSize(job.srcWidth, job.srcHeight);
        const QRect kept(settings.left, settings.top, job.srcWidth - settings.left - settings.right,
                         job.srcHeight - settings.top - settings.bottom);
        // Margins that meet or cross leave no valid rectangle: a source 160 wide with 100 cut on
        // each side would be -40 wide. It is replaced by an empty one, which describeLayout
        // reports.
        layout.kept = kept.isValid() ? kept : QRect();
    }
    if (job.sizeRule == sizeRuleFit) {
        // Scaled down into the box, never up, never bordered: as the encoder does it.
        const FitBox box = fitBox(edited);
        // Stands as the result when there is no box or nothing is kept; otherwise the fitted size
        // replaces it.
        layout.picture = layout.kept.size();
        if (box.size && !layout.kept.isEmpty()) {
            layout.fitBox = *box.size;
            layout.picture = fittedSize(layout.kept.size(), *box.size);
            layout.scaled = layout.picture != layout.kept.size();
        }
    } else if (frame.hasSize) {
        layout.scaled = true;
        layout.picture = QSize(frame.widthText.toInt(), frame.heightText.toInt());
        layout.pads = QMargins(int(frame.padLeft), int(frame.padTop), int(frame.padRight), int(frame.padBottom));
    } else {
        layout.picture = layout.kept.size();
    }
    return layout;
}

QString describeLayout(const CropLayout &layout)
{
    // Has to be tested first, because a given output size yields a non-empty picture even when the
    // margins leave nothing.
    if (!layout.source.isEmpty() && layout.kept.isEmpty())
        return QStringLiteral("The margins leave nothing of the picture.");
    if (layout.picture.isEmpty())
        return QStringLiteral("Output: the source's own size");
    const auto size = [](QSize s) { return QStringLiteral("%1*%2").arg(s.width()).arg(s.height()); };
    QString text = QStringLiteral("Output %1").arg(size(layout.frame()));
    if (!layout.fitBox.isEmpty()) {
        // The texts keep their %1 for the box, filled in below. A picture smaller than the kept
        // area in either direction counts as scaled; 640*360 kept unchanged in a 1280*720 box
        // reads "fits 1280*720 at its own size".
        const QString how = layout.picture.width() < layout.kept.width() || layout.picture.height() < layout.kept.height()
                                ? QStringLiteral(": scaled to fit %1, no borders")
                                : QStringLiteral(": fits %1 at its own size, no borders");
        return text + how.arg(size(layout.fitBox));
    }
    // A 1280*720 picture with pads of 120 above and below gives "Output 1280*960: picture
    // 1280*720, borders 120 top and bottom".
    if (layout.pads.top() || layout.pads.bottom())
        text += QStringLiteral(": picture %1, borders %2 top and bottom").arg(size(layout.picture)).arg(layout.pads.top());
    else if (layout.pads.left() || layout.pads.right())
        text += QStringLiteral(": picture %1, borders %2 left and right").arg(size(layout.picture)).arg(layout.pads.left());
    return text;
}

QString bordersCommandLine(const QString &sourcePath)
{
    return QStringLiteral("vidmill ") + QStringLiteral(QEROMUX_TOOL_MARKER) + QStringLiteral(" -i ")
           + platform::quoteCommandArgument(sourcePath) + QStringLiteral("  -cropdetect");
}

std::optional<CropSettings> parseBordersReport(const QString &report, int zoomMode)
{
    // Static, so the expression is compiled once. It may match anywhere in the report, so other
    // output around the line does no harm, and the first match counts.
    static const QRegularExpression line(
        QStringLiteral("Borders: top (\\d+) left (\\d+) right (\\d+) bottom (\\d+)"));
    const QRegularExpressionMatch m = line.match(report);
    if (!m.hasMatch())
        return std::nullopt;
    CropSettings s;
    s.zoomMode = zoomMode;
    // vidmill already sends even values within the dialog's range; a stray one is
    // still brought into it, so the spin boxes show what OK would store.
    s.top = evenMargin(m.captured(1).toInt());
    s.left = evenMargin(m.captured(2).toInt());
    s.right = evenMargin(m.captured(3).toInt());
    s.bottom = evenMargin(m.captured(4).toInt());
    return s;
}

int stillSecond(const QString &duration)
{
    try {
        // Whole-number division: a length of 100 seconds gives second 33. A negative result is
        // raised to 0.
        return std::max(0, timeTextToSeconds(duration) / 3);
    } catch (const ConvertError &) {
        return 0; // length unknown ("--:--:--"): the first picture will do
    }
}

// The offset drops in two steps, so the left edge jumps back at each limit: 207 gives 219 but 208
// gives 203, and 347 gives 342 but 348 gives 337.
int volumeBubbleLeft(int position)
{
    if (position <= 207)
        return position + 12;
    if (position <= 347)
        return position - 5;
    return position - 11;
}

} // namespace qeromux
