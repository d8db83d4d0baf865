#include "tools/vidmill/borders.h"

#include "tools/vidmill/job.h"

#include <QRegularExpression>
#include <QMap>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vidmill {

QList<double> borderSampleTimes(double durationSeconds, int count)
{
    if (durationSeconds <= 0 || count < 1)
        return {0.0};
    QList<double> times;
    for (int i = 0; i < count; ++i)
        times << (i + 0.5) * durationSeconds / count;
    return times;
}

QStringList borderSampleArguments(const QString &inputUrl, int videoIndex, const QList<double> &times,
                                  QSize squareSize)
{
    // One process for all points: starting ffmpeg costs more than the few frames each
    // point decodes. Five frames a point: cropdetect passes over the first two, and the
    // rest widen the picture it found to everything that was not black in any of them.
    // ffmpeg turns each input upright, so the margins fit the picture the user sees.
    QStringList args{u"-hide_banner"_s, u"-nostdin"_s, u"-nostats"_s, u"-loglevel"_s, u"info"_s};
    QStringList graph;
    QStringList outputs;
    const QString squaring = squareSize.isEmpty()
        ? QString()
        : u"scale=%1:%2,setsar=1,"_s.arg(squareSize.width()).arg(squareSize.height());
    for (qsizetype i = 0; i < times.size(); ++i) {
        args << u"-threads"_s << u"1"_s << u"-ss"_s
             << QString::number(times.at(i), 'f', 3) << u"-i"_s << inputUrl;
        graph << u"[%1:%2]%3cropdetect=limit=24:round=2:reset=0[s%1]"_s.arg(i).arg(videoIndex).arg(squaring);
        outputs << u"-map"_s << u"[s%1]"_s.arg(i) << u"-frames:v"_s << u"5"_s << u"-f"_s << u"null"_s << u"-"_s;
    }
    return args << u"-filter_complex"_s << graph.join(u';') << outputs;
}

QList<Borders> parseBorderSamples(const QByteArray &log, QSize frame)
{
    // Each point has its own filter, named by its place in the graph; its last line
    // holds everything it saw.
    static const QRegularExpression extent(
        u"\\[Parsed_cropdetect_(\\d+) @[^\\]]*\\] x1:(-?\\d+) x2:(-?\\d+) y1:(-?\\d+) y2:(-?\\d+)"_s);
    QMap<int, QRegularExpressionMatch> last;
    for (QRegularExpressionMatchIterator it = extent.globalMatch(QString::fromUtf8(log)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        last.insert(m.captured(1).toInt(), m);
    }
    QList<Borders> found;
    if (frame.isEmpty())
        return found;
    for (const QRegularExpressionMatch &m : std::as_const(last)) {
        const int x1 = m.captured(2).toInt();
        const int x2 = m.captured(3).toInt();
        const int y1 = m.captured(4).toInt();
        const int y2 = m.captured(5).toInt();
        if (x1 > x2 || y1 > y2)
            continue; // nothing but black: this point says nothing about the borders
        found << Borders{std::max(0, y1), std::max(0, x1), std::max(0, frame.width() - 1 - x2),
                         std::max(0, frame.height() - 1 - y2)};
    }
    return found;
}

Borders medianBorders(const QList<Borders> &samples, int cap)
{
    if (samples.isEmpty())
        return {};
    const auto median = [&](int Borders::*edge) {
        QList<int> values;
        for (const Borders &b : samples)
            values << b.*edge;
        std::sort(values.begin(), values.end());
        // The lower of the two middle values: of two views, the smaller cut.
        const int value = values.at((values.size() - 1) / 2);
        return std::min(value - value % 2, cap - cap % 2);
    };
    return {median(&Borders::top), median(&Borders::left), median(&Borders::right),
            median(&Borders::bottom)};
}

QString bordersLine(const Borders &b)
{
    return u"Borders: top %1 left %2 right %3 bottom %4"_s.arg(b.top).arg(b.left).arg(b.right).arg(b.bottom);
}

BorderDetection::BorderDetection(QString ffmpeg, QString inputUrl, const SourceInfo &source,
                                 LineSink sink, QObject *parent)
    : QObject(parent), m_ffmpeg(std::move(ffmpeg)), m_inputUrl(std::move(inputUrl)),
      m_source(source), m_sink(std::move(sink))
{
}

void BorderDetection::start()
{
    if (!m_source.hasVideo() || m_source.width <= 0 || m_source.height <= 0) {
        m_done = true;
        m_sink(u"Error: Unable to find borders: the source holds no video"_s);
        emit finished(1);
        return;
    }
    m_process = new QProcess(this);
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    tieToParent(*m_process);
    connect(m_process, &QProcess::finished, this, &BorderDetection::ended);
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            ended();
    });
    m_process->start(m_ffmpeg,
                     borderSampleArguments(m_inputUrl, m_source.videoIndex, borderSampleTimes(m_source.durationSeconds),
                                           m_source.squarePixels() ? QSize() : m_source.displaySize()),
                     QIODevice::ReadOnly);
}

void BorderDetection::ended()
{
    if (m_done)
        return;
    m_done = true;
    // Points past the end of a cut file leave fewer samples. A picture that is black
    // at every point has nothing to cut; a run that failed has measured nothing.
    const QList<Borders> found = parseBorderSamples(m_process->readAll(), m_source.displaySize());
    const bool ran = m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0;
    if (found.isEmpty() && !ran) {
        m_sink(u"Error: Unable to find borders: ffmpeg could not read the picture"_s);
        emit finished(1);
        return;
    }
    m_sink(bordersLine(medianBorders(found)));
    emit finished(0);
}

} // namespace vidmill
