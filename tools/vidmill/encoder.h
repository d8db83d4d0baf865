#pragma once

#include "tools/vidmill/options.h"
#include "tools/vidmill/sourceinfo.h"

#include <QSize>
#include <QString>
#include <QStringList>

namespace vidmill {

// Where the encoder stands, as its progress channel last told.
struct Progress
{
    qint64 frame = 0;
    double fps = 0;
    double quality = 0;
    qint64 totalBytes = 0;
    qint64 outTimeUs = 0; // time written since the start of the selection
    double kbitsPerSecond = -1;
};

// x265's settings that the capped constant-quality encode needs: errors only on the log,
// and a buffer that starts nearly empty. Encoder settings chosen by measurement follow them.
inline constexpr QLatin1StringView x265RateControl{"log-level=error:vbv-init=0.1"};

struct EncoderArguments
{
    QStringList arguments;
    QString error; // an "Error: ..." line when the request cannot be honoured
};

// The program that does the work. vidmill's own behaviour (report, progress lines, the
// temporary output, failures) does not depend on which one it is.
class Encoder
{
public:
    virtual ~Encoder() = default;

    virtual EncoderArguments conversionArguments(const Request &request, const SourceInfo &source,
                                                 const QString &target) const = 0;
    virtual EncoderArguments snapshotArguments(const Request &request, const SourceInfo &source,
                                               const QString &target) const = 0;

    // One line of the progress channel; true when it completed a progress report.
    virtual bool takeProgressLine(QStringView line) = 0;
    virtual Progress progress() const = 0;

    // One line of the diagnostics channel.
    virtual void takeDiagnosticLine(QStringView line) = 0;
    // The size summary of a finished run ("video:..kB audio:..kB ... global headers:..."),
    // or empty when the encoder gave none.
    virtual QString summaryLine() const = 0;
    // The encoder's own first complaint, or empty.
    virtual QString failureReason() const = 0;
};

// The progress line the app reads: "... time=S.CC bitrate= ...".
QString progressLine(const Progress &progress);

// The picture steps of a conversion: the source's own (whole pictures, SDR), crop the
// source, scale, burn in text subtitles, then add the borders.
struct PictureChain
{
    QString filter;  // ffmpeg filter text; empty when nothing needs doing
    QSize frame;     // the size of the written frame
    QString error;
    // Picture subtitles (DVD, Blu-ray, DVB) are laid over the stored picture between the
    // source's steps and the others; -1: none.
    int overlaidStream = -1;
    QString sourceFilter; // the source's steps alone
    QString restFilter;   // the steps after them
};
PictureChain pictureChain(const Request &request, const SourceInfo &source);

// Whether the picture is written as the HDR it is ("hevc-hdr" on a PQ or HLG source):
// HEVC Main 10 in BT.2020 with the source's transfer and metadata, no tone mapping.
bool keepsHdr(const Request &request, const SourceInfo &source);

// The length a conversion reads from its start. The app knows a source's length in whole
// seconds only: a selection that reaches the last whole second runs to the source's real
// end (empty), so no fraction of a second is lost; one that ends earlier stays as it is.
std::optional<qint64> lengthToConvert(const Request &request, const SourceInfo &source);

// The ffmpeg encoder name for a codec name as profiles write it ("libfaac", "h264", "wma"...).
// Empty input gives empty output; an unknown name gives std::nullopt.
std::optional<QString> videoEncoderFor(const QString &codec);
std::optional<QString> audioEncoderFor(const QString &codec);

// The H.264 level a Baseline stream is marked with: the lowest of 1.3, 3.0 and the levels
// above 3.0 whose limits hold the frame, its pictures per second and the rate cap (kbit/s;
// 0 when there is none). Empty when the frame or its rate is not known yet, or when no
// level holds it.
QString h264LevelFor(QSize frame, double framesPerSecond, int kbits);

// A file path as an ffmpeg URL that no protocol prefix or pattern in the name can redirect.
QString fileUrl(const QString &path);

// Text that a filter graph reads back as itself: each character ffmpeg's parsers give a
// meaning to is preceded by a backslash. A value inside a filter's options is escaped
// once for the options and the options once more for the graph.
QString escapedForFilter(const QString &text);

class FfmpegEncoder final : public Encoder
{
public:
    EncoderArguments conversionArguments(const Request &request, const SourceInfo &source,
                                         const QString &target) const override;
    EncoderArguments snapshotArguments(const Request &request, const SourceInfo &source,
                                       const QString &target) const override;
    bool takeProgressLine(QStringView line) override;
    Progress progress() const override { return m_progress; }
    void takeDiagnosticLine(QStringView line) override;
    QString summaryLine() const override { return m_summary; }
    QString failureReason() const override { return m_failure; }

private:
    Progress m_progress;
    Progress m_pending;
    QString m_summary;
    QString m_failure;
};

} // namespace vidmill
