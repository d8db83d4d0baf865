#pragma once

// One job converted as the app converts it: its command line built by the app, run
// through the real vidmill of a program folder, and what ffprobe sees in the file.
#include "convert/encodercommand.h"
#include "platform/processes.h"
#include "tests/common/shownpicture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace jobconversion {

using namespace Qt::StringLiterals;

struct Result
{
    QString commandLine;
    QString report; // vidmill's output
    bool finished() const { return report.contains(u"global"); }
    QString describe() const { return commandLine + u'\n' + report; }
};

inline Result convert(const QString &appDir, qeromux::TStartRecord &job)
{
    Result result;
    result.commandLine = qeromux::composeEncoderCommand(job, [](const QString &) { return false; }).commandLine;
    QStringList words = qeromux::platform::splitCommandLine(result.commandLine);
    if (words.size() < 2)
        return result;
    words.removeFirst(); // the program's name
    result.report = QString::fromUtf8(shownpicture::run(appDir + u"/vidmill"_s, words));
    return result;
}

// The streams of a written file, in file order, with what the players' limits name.
inline QJsonArray streams(const QString &path)
{
    return QJsonDocument::fromJson(shownpicture::run(u"ffprobe"_s,
        {u"-v"_s, u"error"_s, u"-show_entries"_s,
         u"stream=codec_type,codec_name,codec_tag_string,profile,level,pix_fmt,width,height,r_frame_rate,"
         "avg_frame_rate,bit_rate,sample_rate,channels,color_transfer,color_primaries,color_space"_s,
         u"-of"_s, u"json"_s, path})).object()[u"streams"_s].toArray();
}

// The side data of a file's first picture (an HDR picture's mastering display and content
// light among them), each as ffprobe gives it, by its type.
inline QJsonObject pictureSideData(const QString &path)
{
    const QJsonArray frames = QJsonDocument::fromJson(shownpicture::run(u"ffprobe"_s,
        {u"-v"_s, u"error"_s, u"-select_streams"_s, u"v:0"_s, u"-read_intervals"_s, u"%+#1"_s, u"-show_frames"_s,
         u"-of"_s, u"json"_s, path})).object()[u"frames"_s].toArray();
    QJsonObject byType;
    for (const QJsonValue &data : frames.first().toObject()[u"side_data_list"_s].toArray())
        byType.insert(data[u"side_data_type"_s].toString(), data);
    return byType;
}

// "30000/1001" as a number; 0 for anything else.
inline double rate(const QString &fraction)
{
    const QStringList parts = fraction.split(u'/');
    return parts.size() == 2 && parts[1].toDouble() > 0 ? parts[0].toDouble() / parts[1].toDouble() : 0;
}

} // namespace jobconversion
