#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace vidmill {

// What one run of vidmill is asked to do, decided by the shape of its command line.
enum class Mode {
    Probe,    // "-y -i src -t 0.001 scratch" (or no output at all): report only
    Convert,  // a conversion job
    Snapshot, // "-i src -f image2 -t 0.0001 -ss N out.bmp"
    Borders,  // "-i src -cropdetect": measure the black borders (borders.h)
};

// The command line after the marker, read into checked values. Anything that reaches
// ffmpeg later is built from these values, never copied from the command line.
struct Request
{
    Mode mode = Mode::Probe;
    QString input;
    QString output;

    std::optional<qint64> startMs;  // -ss
    std::optional<qint64> lengthMs; // -t

    // The codec options keep the name as given; an empty name asks for the container's default.
    QString videoCodec;
    QString audioCodec;
    std::optional<int> videoKbits; // -b
    std::optional<int> audioKbits; // -ab
    std::optional<int> maxKbits;   // -maxrate: the cap of a constant-quality encode
    QString frameRate;             // -r, a checked decimal number or empty
    QString frameRateCeiling;      // -fpsmax: only a faster source is slowed down to it
    std::optional<int> channels;   // -ac
    std::optional<int> sampleRate; // -ar
    std::optional<int> threads;    // -threads
    std::optional<int> qscale;     // -qscale

    std::optional<QSize> size;   // -s W*H: the scaled picture
    std::optional<QSize> fitBox; // -fit W*H: the picture scaled down into it, never up, no borders
    std::optional<QSize> aspect; // -aspect W:H
    int padTop = 0, padBottom = 0, padLeft = 0, padRight = 0;
    int cropTop = 0, cropBottom = 0, cropLeft = 0, cropRight = 0;
    int volumePercent = 100; // -vol
    std::optional<int> audioTrack;    // -atrack: the source stream index of the audio to convert
    std::optional<int> subtitleTrack; // -strack: the source stream index of the subtitles to burn in
    QString subtitleFile;             // -subfile: a .srt or .ass file to burn in

    bool hasVideoOptions() const;
};

struct ParseResult
{
    Request request;
    QString error; // one "Error: ..." line; empty when the command line is usable
    bool ok() const { return error.isEmpty(); }
};

// Reads the arguments that follow the marker.
ParseResult parseArguments(const QStringList &arguments);

// "hh:mm:ss", "mm:ss" or seconds, each with optional decimals, to milliseconds.
std::optional<qint64> parseTimeText(const QString &text);
// "768k" or "768" (kbit/s) to 768.
std::optional<int> parseKbits(const QString &text);
// "320*240" or "320x240".
std::optional<QSize> parseFrameSize(const QString &text);

} // namespace vidmill
