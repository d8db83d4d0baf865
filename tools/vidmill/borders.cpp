#include "tools/vidmill/borders.h"

#include "tools/vidmill/job.h"

#include <QRegularExpression>
#include <QThread>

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

QStringList borderSampleArguments(const QString &inputUrl, int videoIndex, double atSeconds)
{
    // Five frames: cropdetect passes over the first two, and the rest widen the
    // picture it found to everything that was not black in any of them. The picture
    // is measured as stored, in the orientation the source's size is given in.
    return {u"-hide_banner"_s, u"-nostdin"_s, u"-nostats"_s, u"-loglevel"_s, u"info"_s,
            u"-noautorotate"_s, u"-threads"_s, u"1"_s,
            u"-ss"_s, QString::number(atSeconds, 'f', 3), u"-i"_s, inputUrl,
            u"-map"_s, u"0:%1"_s.arg(videoIndex), u"-frames:v"_s, u"5"_s,
            u"-an"_s, u"-sn"_s, u"-dn"_s,
            u"-vf"_s, u"cropdetect=limit=24:round=2:reset=0"_s, u"-f"_s, u"null"_s, u"-"_s};
}

std::optional<Borders> parseBorderSample(const QByteArray &log, QSize frame)
{
    static const QRegularExpression extent(u"x1:(-?\\d+) x2:(-?\\d+) y1:(-?\\d+) y2:(-?\\d+)"_s);
    QRegularExpressionMatch last;
    for (QRegularExpressionMatchIterator it = extent.globalMatch(QString::fromUtf8(log)); it.hasNext();)
        last = it.next();
    if (!last.hasMatch() || frame.isEmpty())
        return std::nullopt;
    const int x1 = last.captured(1).toInt();
    const int x2 = last.captured(2).toInt();
    const int y1 = last.captured(3).toInt();
    const int y2 = last.captured(4).toInt();
    if (x1 > x2 || y1 > y2)
        return std::nullopt; // nothing but black: this sample says nothing about the borders
    Borders b;
    b.left = std::max(0, x1);
    b.top = std::max(0, y1);
    b.right = std::max(0, frame.width() - 1 - x2);
    b.bottom = std::max(0, frame.height() - 1 - y2);
    return b;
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
        m_sink(u"Error: Unable to find borders: the source holds no video"_s);
        emit finished(1);
        return;
    }
    m_times = borderSampleTimes(m_source.durationSeconds);
    // The samples are short decodes that mostly wait on seeking; a few side by side
    // finish well before the same runs one after another.
    const int sideBySide = std::clamp(QThread::idealThreadCount() * 2, 2, 6);
    for (int i = 0; i < sideBySide && !m_times.isEmpty(); ++i)
        startNext();
}

void BorderDetection::startNext()
{
    auto *process = new QProcess(this);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::MergedChannels);
    tieToParent(*process);
    connect(process, &QProcess::finished, this, [this, process] { sampleEnded(process); });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            sampleEnded(process);
    });
    ++m_running;
    process->start(m_ffmpeg, borderSampleArguments(m_inputUrl, m_source.videoIndex, m_times.takeFirst()),
                   QIODevice::ReadOnly);
}

void BorderDetection::sampleEnded(QProcess *process)
{
    --m_running;
    if (const std::optional<Borders> found =
            parseBorderSample(process->readAll(), QSize(m_source.width, m_source.height)))
        m_found << *found;
    process->deleteLater();
    if (!m_times.isEmpty()) {
        startNext();
        return;
    }
    if (m_running > 0)
        return;
    m_sink(bordersLine(medianBorders(m_found)));
    emit finished(0);
}

} // namespace vidmill
