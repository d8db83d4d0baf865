#pragma once

#include <QString>

namespace qeromux {

// A text field that holds at most N characters; a longer value is cut when stored.
template<qsizetype N>
class BoundedText
{
public:
    static constexpr qsizetype bound = N;
    BoundedText() = default;
    BoundedText(const QString &text) : m_text(text.left(N)) {} // NOLINT: assigned like a QString
    BoundedText &operator=(const QString &text)
    {
        m_text = text.left(N);
        return *this;
    }
    operator const QString &() const { return m_text; } // NOLINT
    const QString &text() const { return m_text; }
    bool isEmpty() const { return m_text.isEmpty(); }
    bool operator==(const QString &other) const { return m_text == other; }

private:
    QString m_text;
};

// The job record: everything the conversion of one source needs. Owned by its row.
struct TStartRecord
{
    QString sourcePath;
    QString duration;  // "hh:mm:ss", or "--:--:--" when the prober printed nothing
    QString startTime; // start of the part to convert
    QString selLength; // length of the part to convert
    BoundedText<100> profileName;
    BoundedText<20> outExt;
    qint32 srcWidth = 0;
    qint32 srcHeight = 0;
    BoundedText<10> videoSize; // "W*H", "WxH", or anything else for the source's own size
    BoundedText<10> frameRate;
    BoundedText<10> videoCodec;
    BoundedText<10> videoBitRate;
    BoundedText<10> sampleRate;
    BoundedText<18> channels;
    BoundedText<10> audioCodec;
    BoundedText<10> audioBitRate;
    qint32 zoomMode = 1; // 0 Full Screen, 1 Keep Original, 2 16:9, 3 4:3
    BoundedText<5> cropTop;
    BoundedText<5> cropLeft;
    BoundedText<5> cropRight;
    BoundedText<5> cropBottom;
    qint32 volume = 100; // percent, 0 to 400
    QString destPath; // any length the system takes; its name is cut to fit when it is made
    // "Fit": videoSize is a box the cropped picture is scaled down into, frameRate a
    // ceiling and videoBitRate the cap of a constant-quality encode. Empty: zoomMode rules.
    BoundedText<10> sizeRule;
    // The source's sound and subtitles, by stream number. -1 sound: the track flagged
    // default, else the first; -1 subtitles and no file: none burnt in.
    qint32 audioStream = -1;
    qint32 subtitleStream = -1;
    QString subtitleFile; // a subtitle file burnt in, beside the source
};

} // namespace qeromux
