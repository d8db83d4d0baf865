#include "tools/vidmill/mediareader.h"

#include "tools/vidmill/encoder.h"
#include "tools/vidmill/sourcereading.h"

#include <QDeadlineTimer>
#include <QFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/pixdesc.h>
}

namespace vidmill {

struct MediaReader::Context
{
    AVFormatContext *format = nullptr;
    QDeadlineTimer deadline;

    ~Context()
    {
        if (format)
            avformat_close_input(&format);
    }
};

namespace {

int interruptWhenLate(void *opaque)
{
    return static_cast<QDeadlineTimer *>(opaque)->hasExpired() ? 1 : 0;
}

double rateOf(AVRational r)
{
    return r.num > 0 && r.den > 0 ? av_q2d(r) : 0;
}

// The display matrix of a stream: how a player turns its pictures.
const int32_t *displayMatrixOf(const AVStream *stream)
{
#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(60, 29, 100)
    const AVPacketSideData *data = av_packet_side_data_get(stream->codecpar->coded_side_data,
                                                           stream->codecpar->nb_coded_side_data,
                                                           AV_PKT_DATA_DISPLAYMATRIX);
    return data && data->size >= 9 * sizeof(int32_t) ? reinterpret_cast<const int32_t *>(data->data) : nullptr;
#else
    size_t size = 0;
    const uint8_t *data = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    return data && size >= 9 * sizeof(int32_t) ? reinterpret_cast<const int32_t *>(data) : nullptr;
#endif
}

StreamFacts factsOf(AVFormatContext *format, AVStream *stream)
{
    const AVCodecParameters *par = stream->codecpar;
    StreamFacts facts;
    facts.index = stream->index;
    facts.type = par->codec_type == AVMEDIA_TYPE_VIDEO   ? StreamFacts::Type::Video
                 : par->codec_type == AVMEDIA_TYPE_AUDIO ? StreamFacts::Type::Audio
                                                          : StreamFacts::Type::Other;
    if (const AVCodecDescriptor *descriptor = avcodec_descriptor_get(par->codec_id))
        facts.codec = QString::fromLatin1(descriptor->name);
    facts.width = par->width;
    facts.height = par->height;
    if (const char *name = av_get_pix_fmt_name(AVPixelFormat(par->format)); name && facts.type == StreamFacts::Type::Video)
        facts.pixelFormat = QString::fromLatin1(name);
    if (facts.type == StreamFacts::Type::Video) {
        if (const int32_t *matrix = displayMatrixOf(stream))
            facts.rotation = quarterTurns(av_display_rotation_get(matrix));
        // The container's pixel shape before the codec's, as the encoder takes it; a shape
        // beyond any real source's is no shape at all.
        const AVRational sar = av_guess_sample_aspect_ratio(format, stream, nullptr);
        if (sar.num > 0 && sar.den > 0 && av_q2d(sar) >= 0.1 && av_q2d(sar) <= 10) {
            facts.sarNum = sar.num;
            facts.sarDen = sar.den;
        }
    }
    facts.realFrameRate = rateOf(stream->r_frame_rate);
    facts.averageFrameRate = rateOf(stream->avg_frame_rate);
    facts.sampleRate = par->sample_rate;
    facts.channels = par->ch_layout.nb_channels;
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        facts.durationSeconds = double(stream->duration) * av_q2d(stream->time_base);
    facts.coverArt = (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
    return facts;
}

} // namespace

MediaReader::MediaReader(const QString &path, int timeoutMs)
    : m_context(std::make_unique<Context>())
{
    av_log_set_level(AV_LOG_QUIET);
    m_context->deadline = QDeadlineTimer(timeoutMs);
    m_context->format = avformat_alloc_context();
    if (!m_context->format)
        return;
    m_context->format->interrupt_callback = {&interruptWhenLate, &m_context->deadline};
    // The "file:" form: no protocol prefix or pattern in the name can redirect the read.
    const QByteArray url = QFile::encodeName(fileUrl(path));
    if (avformat_open_input(&m_context->format, url.constData(), nullptr, nullptr) < 0) {
        m_context->format = nullptr; // freed by a failed open
        return;
    }
    if (avformat_find_stream_info(m_context->format, nullptr) < 0)
        return;

    AVFormatContext *f = m_context->format;
    QList<StreamFacts> streams;
    for (unsigned i = 0; i < f->nb_streams; ++i)
        streams << factsOf(f, f->streams[i]);
    const double duration = f->duration != AV_NOPTS_VALUE && f->duration >= 0 ? double(f->duration) / AV_TIME_BASE : -1;
    m_info = describeSource(QString::fromLatin1(f->iformat->name), duration, streams);
}

MediaReader::~MediaReader() = default;

std::optional<double> MediaReader::dataEnd(double fromSeconds)
{
    AVFormatContext *f = m_context->format;
    if (!f || !m_info)
        return std::nullopt;
    // Times count from the start of the source, as its length does.
    const double start = f->start_time != AV_NOPTS_VALUE ? double(f->start_time) / AV_TIME_BASE : 0;
    const auto target = int64_t((start + std::max(0.0, fromSeconds)) * AV_TIME_BASE);
    if (avformat_seek_file(f, -1, INT64_MIN, target, INT64_MAX, 0) < 0 && fromSeconds > 0)
        return std::nullopt;

    std::optional<double> end;
    AVPacket *packet = av_packet_alloc();
    while (packet && av_read_frame(f, packet) >= 0) {
        const AVRational base = f->streams[packet->stream_index]->time_base;
        PacketTime t;
        if (packet->pts != AV_NOPTS_VALUE)
            t.pts = double(packet->pts) * av_q2d(base) - start;
        if (packet->dts != AV_NOPTS_VALUE)
            t.dts = double(packet->dts) * av_q2d(base) - start;
        t.duration = double(packet->duration) * av_q2d(base);
        if (const std::optional<double> e = lastPacketEnd({t}); e && (!end || *e > *end))
            end = e;
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    return end;
}

} // namespace vidmill

namespace vidmill {

SourceReading readWithLibav(const QString &path, const WantsDataEnd &wantsDataEnd)
{
    SourceReading reading;
    MediaReader reader(path);
    reading.info = reader.info();
    if (!reading.info || !wantsDataEnd || !wantsDataEnd(*reading.info))
        return reading;
    reading.dataEndRead = true;
    const double from = std::max(0.0, reading.info->durationSeconds - 3.0);
    reading.dataEnd = reader.dataEnd(from);
    if (!reading.dataEnd && from > 0)
        reading.dataEnd = reader.dataEnd(0);
    return reading;
}

} // namespace vidmill
