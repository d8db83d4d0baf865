/*
 * Opens a media file with the ffmpeg libraries, turns what its container, streams and first
 * pictures tell into a SourceInfo, and finds where its data ends. readWithLibav builds a
 * MediaReader, whose constructor collects facts for each stream, passes them to describeSource and
 * decodes a few pictures where HDR metadata or the field order is still wanting. It then asks
 * dataEnd for the last packet's end when the length is unknown or the caller wants it. These steps
 * share one format context, so each look or search moves the read position, and one deadline
 * limits them together.
 */
#include "tools/vidmill/mediareader.h"

#include "tools/vidmill/encoder.h"
#include "tools/vidmill/sourcereading.h"

#include <QDeadlineTimer>

#include <cmath>
#include <dlfcn.h>
#include <type_traits>
#include <QFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/macros.h>
#include <libavutil/mastering_display_metadata.h>
#include <libavutil/pixdesc.h>
}

namespace vidmill {

// Owns the open file and the deadline that libav's interrupt callback points at. The destructor
// closes the file in its body, while the deadline member still exists.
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

// libav asks this in the course of a blocking operation; 1 makes the operation give up with an
// error.
int interruptWhenLate(void *opaque)
{
    return static_cast<QDeadlineTimer *>(opaque)->hasExpired() ? 1 : 0;
}

// Unknown rates come as 0/0 or 0/1 and give 0 instead of a division by zero; 30000/1001 gives
// about 29.97.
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
    // The matrix is nine 32-bit numbers, 36 bytes; shorter data is ignored so that nothing is read
    // past its end.
    return data && data->size >= 9 * sizeof(int32_t) ? reinterpret_cast<const int32_t *>(data->data) : nullptr;
#else
    size_t size = 0;
    const uint8_t *data = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    return data && size >= 9 * sizeof(int32_t) ? reinterpret_cast<const int32_t *>(data) : nullptr;
#endif
}

// Side data the container keeps for a whole stream.
const uint8_t *streamSideData(const AVStream *stream, AVPacketSideDataType type, size_t *size)
{
#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(60, 29, 100)
    const AVPacketSideData *data = av_packet_side_data_get(stream->codecpar->coded_side_data,
                                                           stream->codecpar->nb_coded_side_data, type);
    *size = data ? data->size : 0;
    return data ? data->data : nullptr;
#else
    return av_stream_get_side_data(stream, type, size);
#endif
}

// Empty unless both the primaries and the luminance are given. Chromaticities count in steps of
// 1/50000 and light in steps of 1/10000 cd/m²: a green x of 0.265 becomes 13250, and a peak of
// 1000 cd/m² becomes 10000000.
QString masteringText(const AVMasteringDisplayMetadata &m)
{
    if (!m.has_primaries || !m.has_luminance)
        return {};
    // x265's order and steps: green, blue, red, white point, then the light.
    const auto chroma = [](AVRational r) { return QString::number(std::llround(r.den > 0 ? av_q2d(r) * 50000 : 0)); };
    const auto light = [](AVRational r) { return QString::number(std::llround(r.den > 0 ? av_q2d(r) * 10000 : 0)); };
    // libav stores the primaries as red, green, blue, so indexes 1, 2, 0 give the order wanted
    // here.
    return QStringList{chroma(m.display_primaries[1][0]), chroma(m.display_primaries[1][1]),
                       chroma(m.display_primaries[2][0]), chroma(m.display_primaries[2][1]),
                       chroma(m.display_primaries[0][0]), chroma(m.display_primaries[0][1]),
                       chroma(m.white_point[0]),          chroma(m.white_point[1]),
                       light(m.max_luminance),            light(m.min_luminance)}
        .join(u',');
}

QString contentLightText(const AVContentLightMetadata &c)
{
    return QStringLiteral("%1,%2").arg(c.MaxCLL).arg(c.MaxFALL);
}

// The HDR10 metadata the first picture carries in its stream (HEVC's SEI), for a file
// whose container keeps none of its own.
void readPictureHdrMetadata(AVFormatContext *format, int streamIndex, const QDeadlineTimer &deadline, StreamFacts &facts)
{
    // Packets of other streams count too, so a file whose pictures start late ends the search as
    // well.
    constexpr int packetsRead = 200;
    AVStream *stream = format->streams[streamIndex];
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContext *decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    if (decoder && packet && frame && avcodec_parameters_to_context(decoder, stream->codecpar) >= 0
        && avcodec_open2(decoder, codec, nullptr) >= 0) {
        bool decoded = false;
        for (int read = 0; read < packetsRead && !decoded && !deadline.hasExpired(); ++read) {
            const bool more = av_read_frame(format, packet) >= 0;
            if (more && packet->stream_index != streamIndex) {
                av_packet_unref(packet);
                continue;
            }
            // At the end of the file a null packet makes the decoder release pictures it was
            // holding back for reordering, which lets a very short file still give one.
            avcodec_send_packet(decoder, more ? packet : nullptr);
            av_packet_unref(packet);
            if (avcodec_receive_frame(decoder, frame) >= 0) {
                decoded = true;
                if (const AVFrameSideData *m = av_frame_get_side_data(frame, AV_FRAME_DATA_MASTERING_DISPLAY_METADATA))
                    facts.masteringDisplay = masteringText(*reinterpret_cast<const AVMasteringDisplayMetadata *>(m->data));
                if (const AVFrameSideData *c = av_frame_get_side_data(frame, AV_FRAME_DATA_CONTENT_LIGHT_LEVEL))
                    facts.contentLight = contentLightText(*reinterpret_cast<const AVContentLightMetadata *>(c->data));
            }
            if (!more)
                break;
        }
    }
    // These calls accept null pointers, so this one path cleans up after whichever step above
    // failed.
    avcodec_free_context(&decoder);
    av_packet_free(&packet);
    av_frame_free(&frame);
    // The look read packets: the next reading starts from the beginning again.
    avformat_seek_file(format, -1, INT64_MIN, 0, INT64_MAX, 0);
}

// Collects what libav knows of one stream without decoding a picture here. Colour names, field
// order and duration keep their defaults when the file does not state them, so unknown stays
// distinct from known.
StreamFacts factsOf(AVFormatContext *format, AVStream *stream)
{
    const AVCodecParameters *par = stream->codecpar;
    StreamFacts facts;
    facts.index = stream->index;
    facts.type = par->codec_type == AVMEDIA_TYPE_VIDEO      ? StreamFacts::Type::Video
                 : par->codec_type == AVMEDIA_TYPE_AUDIO    ? StreamFacts::Type::Audio
                 : par->codec_type == AVMEDIA_TYPE_SUBTITLE ? StreamFacts::Type::Subtitle
                                                             : StreamFacts::Type::Other;
    if (const AVCodecDescriptor *descriptor = avcodec_descriptor_get(par->codec_id)) {
        facts.codec = QString::fromLatin1(descriptor->name);
        facts.pictureSubtitle = (descriptor->props & AV_CODEC_PROP_BITMAP_SUB) != 0;
    }
    if (const AVDictionaryEntry *language = av_dict_get(stream->metadata, "language", nullptr, 0))
        facts.language = QString::fromUtf8(language->value);
    if (const AVDictionaryEntry *title = av_dict_get(stream->metadata, "title", nullptr, 0))
        facts.title = QString::fromUtf8(title->value);
    facts.isDefault = (stream->disposition & AV_DISPOSITION_DEFAULT) != 0;
    facts.forced = (stream->disposition & AV_DISPOSITION_FORCED) != 0;
    facts.width = par->width;
    facts.height = par->height;
    // format is a pixel format for video but a sample format for audio, where the same number
    // would name an unrelated pixel layout; hence the type check.
    if (const char *name = av_get_pix_fmt_name(AVPixelFormat(par->format)); name && facts.type == StreamFacts::Type::Video)
        facts.pixelFormat = QString::fromLatin1(name);
    if (facts.type == StreamFacts::Type::Video) {
        if (const int32_t *matrix = displayMatrixOf(stream))
            facts.rotation = quarterTurns(av_display_rotation_get(matrix));
        // The container's pixel shape before the codec's, as the encoder takes it; a shape
        // beyond any real source's is no shape at all.
        const AVRational sar = av_guess_sample_aspect_ratio(format, stream, nullptr);
        // A pixel shape of 64/45, about 1.42, is taken; 0/1 (unknown) and 1000/1 leave the default
        // in place.
        if (sar.num > 0 && sar.den > 0 && av_q2d(sar) >= 0.1 && av_q2d(sar) <= 10) {
            facts.sarNum = sar.num;
            facts.sarDen = sar.den;
        }
        const auto name = [](const char *n) { return n ? QString::fromLatin1(n) : QString(); };
        if (par->color_trc != AVCOL_TRC_UNSPECIFIED)
            facts.colourTransfer = name(av_color_transfer_name(par->color_trc));
        if (par->color_primaries != AVCOL_PRI_UNSPECIFIED)
            facts.colourPrimaries = name(av_color_primaries_name(par->color_primaries));
        if (par->color_space != AVCOL_SPC_UNSPECIFIED)
            facts.colourMatrix = name(av_color_space_name(par->color_space));
        if (par->color_range != AVCOL_RANGE_UNSPECIFIED)
            facts.colourRange = name(av_color_range_name(par->color_range));
        size_t size = 0;
        if (const uint8_t *m = streamSideData(stream, AV_PKT_DATA_MASTERING_DISPLAY_METADATA, &size);
            m && size >= sizeof(AVMasteringDisplayMetadata))
            facts.masteringDisplay = masteringText(*reinterpret_cast<const AVMasteringDisplayMetadata *>(m));
        if (const uint8_t *c = streamSideData(stream, AV_PKT_DATA_CONTENT_LIGHT_LEVEL, &size);
            c && size >= sizeof(AVContentLightMetadata))
            facts.contentLight = contentLightText(*reinterpret_cast<const AVContentLightMetadata *>(c));
        switch (par->field_order) {
        case AV_FIELD_PROGRESSIVE: facts.fieldOrder = QStringLiteral("progressive"); break;
        case AV_FIELD_TT: facts.fieldOrder = QStringLiteral("tt"); break;
        case AV_FIELD_BB: facts.fieldOrder = QStringLiteral("bb"); break;
        case AV_FIELD_TB: facts.fieldOrder = QStringLiteral("tb"); break;
        case AV_FIELD_BT: facts.fieldOrder = QStringLiteral("bt"); break;
        default: break;
        }
    }
    facts.realFrameRate = rateOf(stream->r_frame_rate);
    facts.averageFrameRate = rateOf(stream->avg_frame_rate);
    facts.sampleRate = par->sample_rate;
    facts.channels = par->ch_layout.nb_channels;
    // Stream times count in units of time_base: 900000 units of 1/90000 s are 10 s.
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        facts.durationSeconds = double(stream->duration) * av_q2d(stream->time_base);
    facts.coverArt = (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
    return facts;
}

// libavfilter, mapped only for a source whose pictures are looked at: it brings some
// forty libraries of its own, which would cost every probe more than the look costs.
struct FilterLibrary
{
    void *handle = nullptr;
    // decltype takes the type from the header without using the function, so these members need no
    // link to libavfilter.
    decltype(&avfilter_graph_alloc) graphAlloc = nullptr;
    decltype(&avfilter_graph_free) graphFree = nullptr;
    decltype(&avfilter_get_by_name) byName = nullptr;
    decltype(&avfilter_graph_create_filter) createFilter = nullptr;
    decltype(&avfilter_link) link = nullptr;
    decltype(&avfilter_graph_config) config = nullptr;
    decltype(&av_buffersrc_add_frame) addFrame = nullptr;
    decltype(&av_buffersink_get_frame) getFrame = nullptr;

    FilterLibrary()
    {
        // The major version of the headers goes into the library name, because the function types
        // above have to match the library that is loaded.
        handle = ::dlopen("libavfilter.so." AV_STRINGIFY(LIBAVFILTER_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return;
        const auto take = [this](auto &function, const char *name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(handle, name));
            return function != nullptr;
        };
        if (!(take(graphAlloc, "avfilter_graph_alloc") && take(graphFree, "avfilter_graph_free")
              && take(byName, "avfilter_get_by_name") && take(createFilter, "avfilter_graph_create_filter")
              && take(link, "avfilter_link") && take(config, "avfilter_graph_config")
              && take(addFrame, "av_buffersrc_add_frame") && take(getFrame, "av_buffersink_get_frame"))) {
            ::dlclose(handle);
            // handle is the sign of success: null means that no function pointer here may be
            // called, even one already filled in.
            handle = nullptr;
        }
    }
    ~FilterLibrary()
    {
        if (handle)
            ::dlclose(handle);
    }
    FilterLibrary(const FilterLibrary &) = delete;
    FilterLibrary &operator=(const FilterLibrary &) = delete;
};

// The decoder and the idet graph of a first look at the pictures.
struct FieldLook
{
    FilterLibrary av;
    AVCodecContext *decoder = nullptr;
    AVFilterGraph *graph = nullptr;
    AVFilterContext *source = nullptr;
    AVFilterContext *sink = nullptr;
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    AVFrame *measured = av_frame_alloc();
    qint64 counts[3] = {}; // top first, bottom first, progressive

    // The body runs before the members are destroyed, so libavfilter is still mapped when
    // graphFree is called. A look that stopped early leaves some of these null, which the
    // libavcodec and libavutil calls accept.
    ~FieldLook()
    {
        if (graph)
            av.graphFree(&graph);
        avcodec_free_context(&decoder);
        av_packet_free(&packet);
        av_frame_free(&frame);
        av_frame_free(&measured);
    }

    // Chains buffer, idet and buffersink for pictures of the first one's size and format. A step
    // that fails returns false and leaves the unfinished graph to the destructor.
    bool buildGraph(const AVFrame *first, AVRational timeBase)
    {
        graph = av.graphAlloc();
        if (!graph)
            return false;
        const QByteArray args = QStringLiteral("video_size=%1x%2:pix_fmt=%3:time_base=%4/%5:pixel_aspect=1/1")
                                    .arg(first->width).arg(first->height).arg(first->format)
                                    .arg(timeBase.num).arg(std::max(1, timeBase.den)).toLatin1();
        AVFilterContext *idet = nullptr;
        return av.createFilter(&source, av.byName("buffer"), "in", args.constData(), nullptr, graph) >= 0
               && av.createFilter(&idet, av.byName("idet"), "idet", nullptr, nullptr, graph) >= 0
               && av.createFilter(&sink, av.byName("buffersink"), "out", nullptr, nullptr, graph) >= 0
               && av.link(source, 0, idet, 0) >= 0 && av.link(idet, 0, sink, 0) >= 0 && av.config(graph, nullptr) >= 0;
    }

    // idet keeps its counts so far on every picture it passes on.
    void takeCounts()
    {
        // Takes the pictures that are ready, since one added picture may give none or several. The
        // counts are running totals, so each reading replaces the last one instead of being added
        // to it.
        while (av.getFrame(sink, measured) >= 0) {
            const char *keys[] = {"lavfi.idet.multiple.tff", "lavfi.idet.multiple.bff", "lavfi.idet.multiple.progressive"};
            for (int i = 0; i < 3; ++i) {
                if (const AVDictionaryEntry *e = av_dict_get(measured->metadata, keys[i], nullptr, 0))
                    counts[i] = qint64(QByteArray(e->value).toDouble()); // "31.00": fixed-point
            }
            av_frame_unref(measured);
        }
    }
};

// The field order idet finds in the first pictures; empty when they cannot be decoded.
// Sixteen pictures tell it as well as a whole film, at a small part of the probe's time.
QString measuredFieldOrder(AVFormatContext *format, int streamIndex, const QDeadlineTimer &deadline)
{
    constexpr int picturesLooked = 16;
    constexpr int packetsRead = 600;
    AVStream *stream = format->streams[streamIndex];
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    FieldLook look;
    if (!codec || !look.av.handle || !look.packet || !look.frame || !look.measured || !(look.decoder = avcodec_alloc_context3(codec))
        || avcodec_parameters_to_context(look.decoder, stream->codecpar) < 0 || avcodec_open2(look.decoder, codec, nullptr) < 0)
        return {};
    int pictures = 0;
    // Three limits end the look: enough pictures, too many packets for a stream that gives few,
    // and the deadline.
    for (int read = 0; read < packetsRead && pictures < picturesLooked && !deadline.hasExpired(); ++read) {
        const bool more = av_read_frame(format, look.packet) >= 0;
        if (more && look.packet->stream_index != streamIndex) {
            av_packet_unref(look.packet);
            continue;
        }
        avcodec_send_packet(look.decoder, more ? look.packet : nullptr);
        av_packet_unref(look.packet);
        while (pictures < picturesLooked && avcodec_receive_frame(look.decoder, look.frame) >= 0) {
            // Built from a decoded picture, because its size and pixel format are certain only
            // then.
            if (!look.graph && !look.buildGraph(look.frame, stream->time_base))
                return {};
            if (look.av.addFrame(look.source, look.frame) < 0)
                return {};
            look.takeCounts();
            ++pictures;
        }
        if (!more)
            break;
    }
    if (!look.graph)
        return {};
    // A null picture marks the end, and idet hands on the one it held back to compare with its
    // successor, with the final counts.
    if (look.av.addFrame(look.source, nullptr) >= 0)
        look.takeCounts();
    return fieldOrderFromCounts(look.counts[0], look.counts[1], look.counts[2]);
}

} // namespace

// m_info stays empty when opening or the stream scan fails, and dataEnd then gives nothing. The
// timeout runs from here and goes on counting through a later dataEnd.
MediaReader::MediaReader(const QString &path, int timeoutMs)
    : m_context(std::make_unique<Context>())
{
    av_log_set_level(AV_LOG_QUIET);
    m_context->deadline = QDeadlineTimer(timeoutMs);
    // Allocated by hand, so that the interrupt callback is in place before the open, which can
    // block too.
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
    // An HDR10 picture whose container states no mastering display may carry it in its own
    // stream: its first picture tells.
    for (StreamFacts &s : streams) {
        // smpte2084 is PQ and arib-std-b67 is HLG. The first such stream without metadata is
        // looked at and the loop ends, so at most one stream is decoded for it.
        const bool hdr = s.colourTransfer == u"smpte2084" || s.colourTransfer == u"arib-std-b67";
        if (s.type == StreamFacts::Type::Video && !s.coverArt && hdr && s.masteringDisplay.isEmpty() && s.contentLight.isEmpty()) {
            readPictureHdrMetadata(f, s.index, m_context->deadline, s);
            break;
        }
    }
    // libav counts this length in microseconds: 90500000 gives 90.5 s, while an unknown or
    // negative one is passed on as -1.
    const double duration = f->duration != AV_NOPTS_VALUE && f->duration >= 0 ? double(f->duration) / AV_TIME_BASE : -1;
    m_info = describeSource(QString::fromLatin1(f->iformat->name), duration, streams);
    // simplified turns line breaks into spaces, so a title cannot spread over several lines of a
    // report.
    if (const AVDictionaryEntry *title = av_dict_get(f->metadata, "title", nullptr, 0))
        m_info->title = QString::fromUtf8(title->value).simplified().left(100);
    // Decoding costs time, so the order is measured just for a codec that may be interlaced and a
    // source that does not state it.
    if (m_info->hasVideo() && m_info->fieldOrder.isEmpty() && mayBeInterlaced(m_info->videoCodec))
        m_info->fieldOrder = measuredFieldOrder(f, m_info->videoIndex, m_context->deadline);
}

MediaReader::~MediaReader() = default;

// Gives the latest packet end found from about fromSeconds on, over all streams, in seconds from
// the start of the source. It is empty when the seek fails or no packet there has a usable time.
std::optional<double> MediaReader::dataEnd(double fromSeconds)
{
    AVFormatContext *f = m_context->format;
    if (!f || !m_info)
        return std::nullopt;
    // Times count from the start of the source, as its length does.
    const double start = f->start_time != AV_NOPTS_VALUE ? double(f->start_time) / AV_TIME_BASE : 0;
    // With a start of 1.4 s, fromSeconds 57 means the file's own 58.4 s, which is 58400000 units.
    const double targetUnits = (start + std::max(0.0, fromSeconds)) * AV_TIME_BASE;
    // A start time at the end of the range (a broken header) leaves no whole number to seek to.
    if (!(std::abs(targetUnits) < 0x1p62))
        return std::nullopt;
    const auto target = int64_t(targetUnits);
    // A failed seek ends the search for a later position; for 0 the packets are read from where
    // the file stands, as the end still lies ahead.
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
        // The maximum is kept because packets come in decoding order and from several streams: the
        // last one read need not end last.
        if (const std::optional<double> e = lastPacketEnd({t}); e && (!end || *e > *end))
            end = e;
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    return end;
}

} // namespace vidmill

namespace vidmill {

// dataEndRead tells the caller that the end was looked for, so an empty dataEnd with it set means
// that none was found.
SourceReading readWithLibav(const QString &path, const WantsDataEnd &wantsDataEnd)
{
    SourceReading reading;
    MediaReader reader(path);
    reading.info = reader.info();
    if (reading.info && reading.info->durationSeconds < 0) {
        // The file states no length a real source has (none at all, or a day or more
        // from a broken header): the end of its data tells it.
        reading.dataEndRead = true;
        reading.dataEnd = reader.dataEnd(0);
        if (reading.dataEnd && *reading.dataEnd > 0)
            reading.info->durationSeconds = knownLength(*reading.dataEnd);
        return reading;
    }
    if (!reading.info || !wantsDataEnd || !wantsDataEnd(*reading.info))
        return reading;
    reading.dataEndRead = true;
    // The last three seconds suffice for a whole file: a stated 120 s is read from 117 s, and one
    // of 2 s from 0.
    const double from = std::max(0.0, reading.info->durationSeconds - 3.0);
    reading.dataEnd = reader.dataEnd(from);
    // Nothing found near the stated end suggests data that stops earlier, so the file is read from
    // the beginning; when from was already 0 that has just been done.
    if (!reading.dataEnd && from > 0)
        reading.dataEnd = reader.dataEnd(0);
    return reading;
}

} // namespace vidmill
