/*
 * Builds short test clips by running ffmpeg on generated input, so the tests need no stored media.
 * The argument list grows in the order ffmpeg reads it: inputs first, then the codecs picked by
 * the kind, then the title, and the output path last. The caller gets a plain true or false and
 * must have ffmpeg on the search path.
 */
#pragma once

// Tiny media files made with ffmpeg's lavfi sources at test time.
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace testclips {

enum class Kind { FlashVideo, Mp4, AudioOnly, BaselineMp4 };

// Writes a clip of the given kind and length, with the title tag when one is given;
// false when ffmpeg failed.
inline bool make(const QString &path, Kind kind, int seconds = 2, const QString &size = QStringLiteral("320x240"),
                 const QString &title = {})
{
    const QString length = QString::number(seconds);
    QStringList args{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")};
    // An audio-only clip skips the picture source, which leaves the sine tone as its sole input.
    if (kind != Kind::AudioOnly)
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("testsrc2=s=%1:r=25:d=%2").arg(size, length);
    args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
         << QStringLiteral("sine=f=440:d=%1").arg(length);
    switch (kind) {
    case Kind::FlashVideo:
        args << QStringLiteral("-c:v") << QStringLiteral("flv1") << QStringLiteral("-c:a") << QStringLiteral("libmp3lame")
             << QStringLiteral("-ar") << QStringLiteral("44100") << QStringLiteral("-f") << QStringLiteral("flv");
        break;
    case Kind::Mp4:
        args << QStringLiteral("-c:v") << QStringLiteral("mpeg4") << QStringLiteral("-c:a") << QStringLiteral("aac");
        break;
    case Kind::BaselineMp4: // what an iPod plays
        args << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-profile:v") << QStringLiteral("baseline")
             << QStringLiteral("-level") << QStringLiteral("3.0") << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p")
             << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-b:a") << QStringLiteral("128k");
        break;
    case Kind::AudioOnly:
        args << QStringLiteral("-c:a") << QStringLiteral("libmp3lame") << QStringLiteral("-f") << QStringLiteral("mp3");
        break;
    }
    // The tag is an output option, so it has to stand before the path: ffmpeg applies options to
    // the file that follows them.
    if (!title.isEmpty())
        args << QStringLiteral("-metadata") << QStringLiteral("title=") + title;
    args << path;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), args);
    // A program that cannot start or runs past 60 seconds makes waitForFinished false, so the exit
    // code is not looked at then.
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0 && QFile::exists(path);
}

} // namespace testclips
