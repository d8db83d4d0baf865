// The tracks of a source as the prober reports them, what the sound dialog lists,
// and what the job keeps of a choice.
#include "jobs/sourcetracks.h"
#include "jobs/startrecord.h"

#include <QTest>

using namespace qeromux;
using namespace Qt::StringLiterals;

namespace {

// A film as people have them: a 5.1 track in another language first, the default one
// second, a forced track for foreign dialogue, a full one, and a side file.
const QString filmReport = uR"(Input #0, matroska,webm:
  Duration: 00:00:04.00, start: 0.000000
    Stream #0.0: Video: h264, yuv420p, 640x360, 25 fps
    Stream #0.1: Audio: ac3, 48000 Hz, 6 channels
Resolution:  640x 360
Tags: title=Der%20gro%C3%9Fe%20Film
Audio track: stream=1 language=jpn codec=ac3 channels=6 default=0
Audio track: stream=2 language=eng codec=aac channels=2 default=1
Subtitle track: stream=3 language=eng kind=text forced=0 default=0
Subtitle track: stream=4 language=eng kind=picture forced=1 default=0
Subtitle file: film.srt
Subtitle file: ../elsewhere.srt
Audio track: stream=x language=eng codec=aac channels=2 default=0
)"_s;

} // namespace

class TestSourceTracks : public QObject
{
    Q_OBJECT

private slots:
    void readsTheReport()
    {
        const SourceTracks tracks = parseSourceTracks(filmReport);
        QCOMPARE(tracks.audio.size(), 2); // the line without a stream number is no track
        QCOMPARE(audioTrackLabel(tracks.audio.at(0)), u"jpn, AC-3 5.1"_s);
        QCOMPARE(audioTrackLabel(tracks.audio.at(1)), u"eng, AAC stereo"_s);
        QCOMPARE(tracks.subtitles.size(), 2);
        QCOMPARE(subtitleTrackLabel(tracks.subtitles.at(0)), u"eng"_s);
        QCOMPARE(subtitleTrackLabel(tracks.subtitles.at(1)), u"eng, forced, pictures"_s);
        QCOMPARE(tracks.subtitleFiles, QStringList{u"film.srt"_s}); // never a file elsewhere
        QCOMPARE(defaultAudioStream(tracks), 2);
        QCOMPARE(defaultSubtitleStream(tracks), 4);
        QCOMPARE(tracks.title, u"Der gro\u00dfe Film"_s);
        // An older report names no tracks and no title: nothing to choose, nothing burnt in.
        const SourceTracks none = parseSourceTracks(filmReport.section(u"Tags"_s, 0, 0));
        QVERIFY(none.audio.isEmpty() && none.subtitles.isEmpty() && none.subtitleFiles.isEmpty() && none.title.isEmpty());
        QCOMPARE(defaultAudioStream(none), -1);
        QCOMPARE(defaultSubtitleStream(none), -1);
    }

    // A track is named by its title where the file gives one; the title comes
    // percent-encoded as the last field, which a report from before leaves out.
    void labels_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("label");
        QTest::newRow("audio without a title") << u"Audio track: stream=1 language=und codec=aac channels=1 default=0"_s
                                               << u"und, AAC mono"_s;
        QTest::newRow("audio with its title") << u"Audio track: stream=1 language=eng codec=aac channels=2 default=1 title=English"_s
                                              << u"English \u2014 eng, AAC stereo"_s;
        QTest::newRow("a title of several words, not ASCII")
            << u"Audio track: stream=2 language=fre codec=ac3 channels=6 default=0 title=Fran%C3%A7ais%20%E2%80%93%20commentaire"_s
            << u"Fran\u00e7ais \u2013 commentaire \u2014 fre, AC-3 5.1"_s;
        QTest::newRow("a title holding '=' and '%'") << u"Audio track: stream=1 language=und codec=mp3 channels=2 default=0 title=a=b%2550"_s
                                                     << u"a=b%50 \u2014 und, MP3 stereo"_s;
        QTest::newRow("a line break in a title is a blank") << u"Audio track: stream=1 language=und codec=aac channels=2 default=0 title=Two%0Alines"_s
                                                            << u"Two lines \u2014 und, AAC stereo"_s;
        QTest::newRow("subtitles with their title") << u"Subtitle track: stream=3 language=eng kind=text forced=1 default=0 title=Signs"_s
                                                    << u"Signs \u2014 eng, forced"_s;
        QTest::newRow("subtitles without a title") << u"Subtitle track: stream=3 language=fre kind=picture forced=0 default=0"_s
                                                   << u"fre, pictures"_s;
    }
    void labels()
    {
        QFETCH(QString, line);
        QFETCH(QString, label);
        const SourceTracks tracks = parseSourceTracks(line);
        QCOMPARE(tracks.audio.size() + tracks.subtitles.size(), 1);
        QCOMPARE(tracks.audio.isEmpty() ? subtitleTrackLabel(tracks.subtitles.first()) : audioTrackLabel(tracks.audio.first()), label);
    }

    void defaults_data()
    {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<int>("audio");
        QTest::addColumn<int>("subtitles");
        const QString a = u"Audio track: stream=%1 language=und codec=aac channels=2 default=%2\n"_s;
        const QString s = u"Subtitle track: stream=%1 language=und kind=text forced=%2 default=%3\n"_s;
        QTest::newRow("none flagged: the first") << a.arg(1).arg(0) + a.arg(2).arg(0) << 1 << -1;
        QTest::newRow("the flagged one") << a.arg(1).arg(0) + a.arg(2).arg(1) << 2 << -1;
        QTest::newRow("full subtitles are not shown unasked") << s.arg(3).arg(0).arg(1) << -1 << -1;
        QTest::newRow("the first forced track") << s.arg(3).arg(1).arg(0) + s.arg(4).arg(1).arg(0) << -1 << 3;
        QTest::newRow("the forced default track first") << s.arg(3).arg(1).arg(0) + s.arg(4).arg(1).arg(1) << -1 << 4;
    }
    void defaults()
    {
        QFETCH(QString, lines);
        QFETCH(int, audio);
        QFETCH(int, subtitles);
        const SourceTracks tracks = parseSourceTracks(lines);
        QCOMPARE(defaultAudioStream(tracks), audio);
        QCOMPARE(defaultSubtitleStream(tracks), subtitles);
    }

    // A choice made in the dialog is what the dialog shows next time; the track that
    // is taken anyway is kept as no choice, so the command line stays as it was.
    void choicesRoundTrip_data()
    {
        QTest::addColumn<int>("audioIndex");
        QTest::addColumn<int>("subtitleIndex");
        QTest::addColumn<int>("audioStream");
        QTest::addColumn<int>("subtitleStream");
        QTest::addColumn<QString>("subtitleFile");
        QTest::newRow("the default track, no subtitles") << 1 << 0 << -1 << -1 << QString();
        QTest::newRow("the other language") << 0 << 0 << 1 << -1 << QString();
        QTest::newRow("a subtitle track") << 1 << 1 << -1 << 3 << QString();
        QTest::newRow("the forced track") << 1 << 2 << -1 << 4 << QString();
        QTest::newRow("the side file") << 0 << 3 << 1 << -1 << u"/films/film.srt"_s;
    }
    void choicesRoundTrip()
    {
        QFETCH(int, audioIndex);
        QFETCH(int, subtitleIndex);
        QFETCH(int, audioStream);
        QFETCH(int, subtitleStream);
        QFETCH(QString, subtitleFile);
        const SourceTracks tracks = parseSourceTracks(filmReport);
        TStartRecord job;
        job.sourcePath = u"/films/film.mkv"_s;
        job.subtitleStream = 4;
        job.subtitleFile = u"/films/old.srt"_s;
        storeTrackChoices(job, tracks, audioIndex, subtitleIndex);
        QCOMPARE(job.audioStream, audioStream);
        QCOMPARE(job.subtitleStream, subtitleStream);
        QCOMPARE(job.subtitleFile, subtitleFile);
        const TrackChoices shown = trackChoices(tracks, job);
        QCOMPARE(shown.audio, (QStringList{u"jpn, AC-3 5.1"_s, u"eng, AAC stereo"_s}));
        QCOMPARE(shown.subtitles, (QStringList{u"None"_s, u"eng"_s, u"eng, forced, pictures"_s, u"film.srt"_s}));
        QCOMPARE(shown.audioIndex, audioIndex);
        QCOMPARE(shown.subtitleIndex, subtitleIndex);
    }

    // A source that cannot be read when the dialog opens lists nothing; OK (for the
    // volume) leaves the job's tracks as they were.
    void unreadSourceKeepsTheChoice()
    {
        TStartRecord job;
        job.audioStream = 2;
        job.subtitleStream = 4;
        const TrackChoices shown = trackChoices(SourceTracks{}, job);
        QVERIFY(shown.audio.isEmpty());
        QCOMPARE(shown.subtitles, QStringList{u"None"_s});
        storeTrackChoices(job, SourceTracks{}, shown.audioIndex, shown.subtitleIndex);
        QCOMPARE(job.audioStream, 2);
        QCOMPARE(job.subtitleStream, 4);
    }
};

QTEST_GUILESS_MAIN(TestSourceTracks)
#include "tst_sourcetracks.moc"
