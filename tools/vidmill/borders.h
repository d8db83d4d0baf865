#pragma once

#include "tools/vidmill/sourceinfo.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QSize>
#include <QStringList>

#include <functional>
#include <optional>

namespace vidmill {

// The black borders of a source, in pixels from each edge.
struct Borders
{
    int top = 0;
    int left = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const Borders &) const = default;
};

// Where the source is sampled: `count` points spread evenly over its length, each in
// the middle of its share, so neither the opening titles nor the end credits weigh more.
QList<double> borderSampleTimes(double durationSeconds, int count = 10);
// The ffmpeg arguments that measure the picture a few frames from each of `times` on,
// all in one run: one input and one cropdetect per point. The picture is measured as it
// is shown: upright, and stretched to `squareSize` first when its pixels are not square.
QStringList borderSampleArguments(const QString &inputUrl, int videoIndex, const QList<double> &times,
                                  QSize squareSize = {});
// The borders each sample found in ffmpeg's log, for a picture of `frame` size. Samples
// that showed nothing but black (a fade) or no picture at all are left out.
QList<Borders> parseBorderSamples(const QByteArray &log, QSize frame);
// The median of each edge over the samples, made even (rounded down, so no line of the
// picture is lost) and capped at `cap`. No samples: no borders.
Borders medianBorders(const QList<Borders> &samples, int cap = 100);
// The line the app reads.
QString bordersLine(const Borders &borders);

// Measures the samples with one ffmpeg run and prints the borders.
class BorderDetection : public QObject
{
    Q_OBJECT
public:
    using LineSink = std::function<void(const QString &)>;
    BorderDetection(QString ffmpeg, QString inputUrl, const SourceInfo &source, LineSink sink,
                    QObject *parent = nullptr);

    void start();

signals:
    void finished(int exitCode);

private:
    void ended();

    QString m_ffmpeg;
    QString m_inputUrl;
    SourceInfo m_source;
    LineSink m_sink;
    QProcess *m_process = nullptr;
    bool m_done = false;
};

} // namespace vidmill
