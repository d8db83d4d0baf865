#pragma once

// Running vidmill, ffmpeg and ffprobe from a test, and what they wrote.
#include "platform/processes.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTest>

namespace vidmillprocess {

struct Run
{
    int exitCode = -1;
    QString text;
    QStringList lines() const { return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

// A program's standard output once it has finished.
inline QByteArray runProgram(const QString &program, const QStringList &args, int timeoutMs = 120000)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs))
        qFatal("%s did not finish", qPrintable(program));
    return p.readAllStandardOutput();
}

// ffmpeg quiet and overwriting; the calling test fails when it does.
inline void ffmpeg(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                        QStringLiteral("-y")}
                + args);
    QVERIFY(p.waitForFinished(120000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
}

// The first video stream's entries (comma-separated ffprobe names) as JSON.
inline QJsonObject videoStream(const QString &path, const QString &entries)
{
    return QJsonDocument::fromJson(runProgram(QStringLiteral("ffprobe"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), QStringLiteral("v:0"),
         QStringLiteral("-show_entries"), QStringLiteral("stream=") + entries, QStringLiteral("-of"),
         QStringLiteral("json"), path})).object()[QStringLiteral("streams")][0].toObject();
}

// One picture of a file in 8-bit gray.
struct Picture
{
    int width = 0;
    int height = 0;
    QByteArray pixels;

    double mean(const QRect &area) const
    {
        double sum = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                sum += quint8(pixels[qsizetype(y) * width + x]);
        return sum / (area.width() * area.height());
    }
    double mean() const { return mean(QRect(0, 0, width, height)); }
    // Pixels brighter than `level` in the rows from `top` up to `bottom`.
    int brightPixels(int top, int bottom, int level) const
    {
        int count = 0;
        for (qsizetype i = qsizetype(top) * width; i < qsizetype(bottom) * width && i < pixels.size(); ++i)
            count += quint8(pixels[i]) > level ? 1 : 0;
        return count;
    }
};

inline Picture grayPicture(const QString &path, double atSeconds)
{
    Picture picture;
    const QJsonObject s = videoStream(path, QStringLiteral("width,height"));
    picture.width = s[QStringLiteral("width")].toInt();
    picture.height = s[QStringLiteral("height")].toInt();
    picture.pixels = runProgram(QStringLiteral("ffmpeg"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-ss"), QString::number(atSeconds),
         QStringLiteral("-i"), path, QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-f"),
         QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("gray"), QStringLiteral("-")});
    if (picture.pixels.size() != qsizetype(picture.width) * picture.height)
        picture = {};
    return picture;
}

// vidmill with its marker and the given arguments; its two channels merged.
inline Run vidmill(const QString &program, const QStringList &args, const QStringList &environment = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &e : environment)
        env.insert(e.section(QLatin1Char('='), 0, 0), e.section(QLatin1Char('='), 1));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    Run run;
    if (!p.waitForFinished(300000))
        return run;
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.text = QString::fromUtf8(p.readAll());
    return run;
}

// vidmill given a command line as the app writes it after the marker.
inline Run vidmillLine(const QString &program, const QString &afterMarker)
{
    return vidmill(program, QStringList{QString::fromLatin1(QEROMUX_TOOL_MARKER)}
                                + qeromux::platform::splitCommandLine(afterMarker));
}

} // namespace vidmillprocess
