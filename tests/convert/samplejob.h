#pragma once

#include "jobs/startrecord.h"

// A job record as adding a source fills it: a 160 x 120 source kept at its size,
// mpeg4 video and aac audio into an .mp4.
inline qeromux::TStartRecord sampleJob(const QString &source, const QString &destPath, const QString &length)
{
    qeromux::TStartRecord job;
    job.sourcePath = source;
    job.duration = length;
    job.startTime = QStringLiteral("00:00:00");
    job.selLength = length;
    job.profileName = QStringLiteral("iPod");
    job.outExt = QStringLiteral(".mp4");
    job.srcWidth = 160;
    job.srcHeight = 120;
    job.videoSize = QStringLiteral("160*120");
    job.frameRate = QStringLiteral("Auto");
    job.videoCodec = QStringLiteral("mpeg4");
    job.videoBitRate = QStringLiteral("300 kbps");
    job.sampleRate = QStringLiteral("44100 Hz");
    job.channels = QStringLiteral("2 Channels Stereo");
    job.audioCodec = QStringLiteral("aac");
    job.audioBitRate = QStringLiteral("64 kbps");
    job.destPath = destPath;
    return job;
}
