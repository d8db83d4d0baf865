// End to end: sources as people have them today, through the built qeromux on a
// private X server: an HDR phone clip comes out in ordinary colours, a film with two
// sound tracks and forced subtitles comes out with its default track and the
// subtitles burnt in, the sound dialog chooses another track and none, and a clip of
// a tenth of a second converts like any other.

#include "tests/common/appsession.h"
#include "tests/common/shownpicture.h"
#include "tests/preview/displaytestmain.h"

#include <QtNetwork>
#include <QtTest>

using namespace appsession;
using namespace Qt::StringLiterals;

namespace {

const QSize frame(320, 240); // the first profile's, which a new list starts with

// The mean HSV saturation (0..255) of a picture.
double meanSaturation(const QImage &picture)
{
    double sum = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            sum += QColor(picture.pixel(x, y)).hsvSaturation();
    }
    return sum / (double(picture.width()) * picture.height());
}

// The brightest grey level in the lower third of the picture at a time: subtitles are
// white on the film's dark grey.
int brightestBelow(const QString &path, double seconds)
{
    const QImage picture = shownpicture::pictureAt(path, seconds, frame);
    if (picture.isNull())
        return -1;
    int brightest = 0;
    for (int y = picture.height() * 2 / 3; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            brightest = std::max(brightest, qGray(picture.pixel(x, y)));
    }
    return brightest;
}

QString streamTag(const QString &path, const QString &entry)
{
    return QString::fromUtf8(shownpicture::run(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-select_streams"_s, u"v:0"_s, u"-show_entries"_s,
                                                              u"stream="_s + entry, u"-of"_s, u"csv=p=0"_s, path}))
        .trimmed();
}

} // namespace

class TestSourceKinds : public QObject
{
    Q_OBJECT
    QTemporaryDir m_clips;
    QString m_hdr, m_film;

private slots:
    void initTestCase()
    {
        QVERIFY2(!QStandardPaths::findExecutable(u"xdotool"_s).isEmpty(), "xdotool is missing (scripts/setup-deps.sh)");
        // A phone's HDR clip: colour bars carried into PQ, BT.2020, 10-bit HEVC.
        m_hdr = m_clips.filePath(u"phone hdr.mp4"_s);
        QVERIFY(shownpicture::ffmpeg(QStringList{u"-f"_s, u"lavfi"_s, u"-i"_s, u"smptehdbars=s=640x360:r=25:d=3"_s}
                                     + shownpicture::hdrEncoding(u"smpte2084"_s) + QStringList{u"-tag:v"_s, u"hvc1"_s, m_hdr}));
        // A film: a silent 5.1 track in another language first, the default stereo
        // track second, and forced subtitles for foreign dialogue from 1 s to 2.5 s.
        const QString subtitles = m_clips.filePath(u"dialogue.srt"_s);
        QFile srt(subtitles);
        QVERIFY(srt.open(QIODevice::WriteOnly));
        srt.write("1\n00:00:01,000 --> 00:00:02,500\nFOREIGN WORDS HERE\n\n");
        srt.close();
        m_film = m_clips.filePath(u"film.mkv"_s);
        QVERIFY(shownpicture::ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"color=c=0x303030:s=640x480:r=25:d=4"_s,
                                      u"-f"_s, u"lavfi"_s, u"-i"_s, u"anullsrc=cl=5.1:r=48000"_s,
                                      u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=f=1000:r=48000:d=4"_s, u"-i"_s, subtitles,
                                      u"-map"_s, u"0:v"_s, u"-map"_s, u"1:a"_s, u"-map"_s, u"2:a"_s, u"-map"_s, u"3:s"_s, u"-t"_s, u"4"_s,
                                      u"-c:v"_s, u"libx264"_s, u"-preset"_s, u"ultrafast"_s, u"-c:a:0"_s, u"ac3"_s,
                                      u"-c:a:1"_s, u"aac"_s, u"-ac:a:1"_s, u"2"_s, u"-c:s"_s, u"srt"_s,
                                      u"-metadata:s:a:0"_s, u"language=jpn"_s, u"-metadata:s:a:1"_s, u"language=eng"_s,
                                      u"-metadata:s:a:1"_s, u"title=English"_s,
                                      u"-metadata:s:s:0"_s, u"language=eng"_s, u"-disposition:a:0"_s, u"0"_s,
                                      u"-disposition:a:1"_s, u"default"_s, u"-disposition:s:0"_s, u"forced"_s, m_film}));
    }

    // Both added and converted as they come: the HDR clip tone-mapped and tagged
    // BT.709, the film with its default track and its forced subtitles.
    void convertedAsAViewerWantsThem()
    {
        QTemporaryDir root;
        AppSession app(root.path());
        QVERIFY(app.start());
        QVERIFY(app.addAndWait({m_hdr, m_film}));
        QVERIFY(convertAll(app, 2));
        const QString folder = QString::fromUtf8(app.send("text Form1 pathdir"));
        const QString hdrOut = folder + u"/phone hdr.mp4"_s;
        const QString filmOut = folder + u"/film.mp4"_s;

        QCOMPARE(streamTag(hdrOut, u"color_transfer"_s), u"bt709"_s);
        QCOMPARE(streamTag(hdrOut, u"color_primaries"_s), u"bt709"_s);
        // Colours close to a tone-mapped rendering of the same clip, far from the
        // washed-out picture of one that is not.
        const QString toned = root.filePath(u"toned.mp4"_s), washed = root.filePath(u"washed.mp4"_s);
        const QString scale = u"scale=320:180,pad=320:240:0:30"_s;
        QVERIFY(shownpicture::ffmpeg({u"-i"_s, m_hdr, u"-vf"_s,
                                      u"zscale=t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,tonemap=tonemap=hable:desat=0,"
                                      "zscale=t=bt709:m=bt709:r=tv,format=yuv420p,"_s + scale,
                                      u"-c:v"_s, u"libx264"_s, u"-crf"_s, u"12"_s, toned}));
        QVERIFY(shownpicture::ffmpeg({u"-i"_s, m_hdr, u"-vf"_s, scale + u",format=yuv420p"_s, u"-c:v"_s, u"libx264"_s, u"-crf"_s, u"12"_s, washed}));
        const double ours = meanSaturation(shownpicture::pictureAt(hdrOut, 1.5, frame));
        const double meant = meanSaturation(shownpicture::pictureAt(toned, 1.5, frame));
        const double notToned = meanSaturation(shownpicture::pictureAt(washed, 1.5, frame));
        QVERIFY2(qAbs(ours - meant) < qAbs(ours - notToned) && qAbs(ours - meant) < 0.15 * meant,
                 qPrintable(u"saturation %1, tone-mapped %2, not tone-mapped %3"_s.arg(ours).arg(meant).arg(notToned)));

        // The default track is the sounding one; the subtitles show only while spoken.
        QVERIFY2(shownpicture::meanVolume(filmOut) > -40, qPrintable(QString::number(shownpicture::meanVolume(filmOut))));
        QVERIFY2(brightestBelow(filmOut, 1.8) > 200, qPrintable(QString::number(brightestBelow(filmOut, 1.8))));
        QVERIFY2(brightestBelow(filmOut, 3.4) < 100, qPrintable(QString::number(brightestBelow(filmOut, 3.4))));
        QVERIFY(app.close());
    }

    // Two sources of one name of 246 characters from two folders: each comes out whole,
    // under the name its row shows, and plays.
    void longNamesComeOutWhole()
    {
        const QString name = QString(246, u'n') + u".flv"_s;
        QStringList sources;
        for (const QString &folder : {u"one"_s, u"two"_s}) {
            QVERIFY(QDir().mkpath(m_clips.filePath(folder)));
            sources << madeClip(m_clips, folder + u'/' + name, 2, u"160x120"_s);
            QVERIFY(!sources.constLast().isEmpty());
        }
        QTemporaryDir root;
        AppSession app(root.path());
        QVERIFY(app.start());
        QVERIFY(app.addAndWait(sources));
        QVERIFY(convertAll(app, 2));
        const QString folder = QString::fromUtf8(app.send("text Form1 pathdir"));
        const QStringList outputs = app.column("destination");
        QCOMPARE(outputs.size(), 2);
        QVERIFY2(outputs.constFirst() != outputs.constLast(), qPrintable(outputs.constFirst()));
        for (const QString &output : outputs) {
            QVERIFY2(output.endsWith(u".mp4"_s), qPrintable(output));
            const QString path = folder + u'/' + output;
            QVERIFY2(qAbs(durationOf(path) - 2) < 0.3, qPrintable(path));
        }
        QVERIFY(app.close());
    }

    // A clip of a tenth of a second, three pictures, is added and converted whole.
    void aTenthOfASecondConverts()
    {
        const QString blink = m_clips.filePath(u"blink.mp4"_s);
        QVERIFY(shownpicture::ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc2=s=320x240:r=30:d=0.1"_s, u"-f"_s, u"lavfi"_s,
                                      u"-i"_s, u"sine=f=440:d=0.1"_s, u"-c:v"_s, u"mpeg4"_s, u"-c:a"_s, u"aac"_s, blink}));
        QTemporaryDir root;
        AppSession app(root.path());
        QVERIFY(app.start());
        QVERIFY(app.addAndWait({blink}));
        QCOMPARE(app.statuses(), QStringList{u"ready"_s});
        QVERIFY(convertAll(app, 1));
        const QString out = QString::fromUtf8(app.send("text Form1 pathdir")) + u"/blink.mp4"_s;
        const QString frames = QString::fromUtf8(shownpicture::run(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-count_frames"_s,
                                                                                 u"-select_streams"_s, u"v:0"_s, u"-show_entries"_s,
                                                                                 u"stream=nb_read_frames"_s, u"-of"_s, u"csv=p=0"_s, out}))
                                   .trimmed();
        QVERIFY2(frames.toInt() >= 2, qPrintable(frames));
        QVERIFY(app.close());
    }

    // The sound dialog lists the film's tracks, by their title where they have one; the
    // other language and no subtitles chosen there are what the file gets.
    void soundDialogChoosesTracks()
    {
        QTemporaryDir root;
        AppSession app(root.path());
        QVERIFY(app.start());
        QVERIFY(app.addAndWait({m_film}));
        QVERIFY(app.pressCell(0, 0));
        QVERIFY(app.press("Form1 effectBtn"));
        QTRY_VERIFY(!app.send("where EffectFrm audioTrackBox").startsWith("error"));
        QCOMPARE(app.send("text EffectFrm audioTrackBox"), u"English \u2014 eng, AAC stereo"_s.toUtf8());
        QCOMPARE(app.send("text EffectFrm subtitleBox"), QByteArray("eng, forced"));
        QCOMPARE(app.send("choose audioTrackBox 0"), QByteArray("ok"));
        QTRY_COMPARE(app.send("text EffectFrm audioTrackBox"), QByteArray("jpn, AC-3 5.1"));
        QCOMPARE(app.send("choose subtitleBox 0"), QByteArray("ok"));
        QTRY_COMPARE(app.send("text EffectFrm subtitleBox"), QByteArray("None"));
        QVERIFY(app.press("EffectFrm okBtn"));
        QTRY_VERIFY(app.send("where EffectFrm okBtn").startsWith("error"));

        QVERIFY(convertAll(app, 1));
        const QString filmOut = QString::fromUtf8(app.send("text Form1 pathdir")) + u"/film.mp4"_s;
        QVERIFY2(shownpicture::meanVolume(filmOut) < -80, qPrintable(QString::number(shownpicture::meanVolume(filmOut))));
        QVERIFY2(brightestBelow(filmOut, 1.8) < 100, qPrintable(QString::number(brightestBelow(filmOut, 1.8))));
        QVERIFY(app.close());
    }
};

int main(int argc, char **argv)
{
    return execOnPrivateDisplay<TestSourceKinds, QCoreApplication>(true, argc, argv);
}

#include "tst_sourcekinds.moc"
