// A profile saved in the settings dialog, end to end: it survives a restart, its
// library file reads back through the real qeromux-profile, and a job converted with
// it by the real vidmill gets its settings.
#include "modalscript.h"
#include "profiles/saveasfrm.h"
#include "profiles/settingfrm.h"
#include "profiles/settingscontroller.h"
#include "tests/app/formfixture.h"
#include "tests/common/testclips.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include "tests/common/convertall.h"
#include "tests/common/programfolder.h"
#include "tests/common/shownpicture.h"
#include "tests/common/jobstatuses.h"

#include <QtTest>

#include <functional>

using namespace qeromux;

namespace {

void choose(QComboBox *box, const QString &text)
{
    const int at = box->findText(text);
    QVERIFY2(at >= 0, qPrintable(text));
    box->setCurrentIndex(at);
}

// The streams of a media file as ffprobe reports them.
QJsonArray probeStreams(const QString &path)
{
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"),
                                              QStringLiteral("-of"), QStringLiteral("json"), path});
    if (!ffprobe.waitForFinished(30000))
        return {};
    return QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object().value(QStringLiteral("streams")).toArray();
}

QJsonObject stream(const QJsonArray &streams, const QString &type)
{
    for (const QJsonValue &value : streams) {
        if (value.toObject().value(QStringLiteral("codec_type")).toString() == type)
            return value.toObject();
    }
    return {};
}

// Adds the clip with the add button; sources are probed while the window goes on.
bool addClip(FormFixture &f, const QString &clip)
{
    f.prompts.fileChoices = {{clip}};
    const int before = f.form->jobs().count();
    f.form->addButtonClick();
    return QTest::qWaitFor([&] { return f.form->jobs().count() == before + 1; }, 30000);
}

// In the settings dialog: choose the profile, change the boxes, save them as name and close
// with OK or Cancel. True when both dialogs were shown and nothing was reported.
bool saveInDialog(FormFixture &f, const QString &profile, const std::function<void(TSettingFrm &)> &change,
                  const QString &name, bool ok)
{
    ModalScript script;
    script.on<TSettingFrm>([&](TSettingFrm &d) {
        choose(d.profileComBox, profile);
        emit d.profileComBox->activated(d.profileComBox->currentIndex());
        change(d);
        d.saveasBtn->click();
        (ok ? d.okBtn : d.BitBtn3)->click();
    });
    script.on<TsaveasFrm>([&](TsaveasFrm &s) {
        s.profileEdit1->setText(name);
        s.okBtn->click();
    });
    ui(*f.form).settingBtn->click();
    return script.done() && f.prompts.notices.isEmpty() && f.prompts.errors.isEmpty();
}

// The next start of the program.
bool restart(FormFixture &f)
{
    f.form.reset();
    f.form = f.makeForm();
    return f.form->FormCreate();
}

// The user's choice of the profile at position in the main window's list.
void chooseProfile(TForm1 &w, int position)
{
    ui(w).profileBox->showPosition(position);
    emit ui(w).profileBox->activated(ui(w).profileBox->currentIndex());
}

} // namespace

class TestUserProfileRun : public QObject
{
    Q_OBJECT

private slots:
    // The tools run from a copy of the program folder that no other test reaches.
    void initTestCase() { QVERIFY(programfolder::useOwn()); }
    void savedProfileConverts()
    {
        const QString appDir = QString::fromLocal8Bit(qgetenv("QEROMUX_APP_DIR"));
        QVERIFY(QFileInfo(appDir + QStringLiteral("/vidmill")).isExecutable());
        FormFixture f;
        const QString clip = f.root.filePath(QStringLiteral("holiday clip.flv"));
        QVERIFY(testclips::make(clip, testclips::Kind::FlashVideo, 2, QStringLiteral("320x240")));
        QVERIFY(f.form->FormCreate());
        QVERIFY(addClip(f, clip));

        // Save "Tiny" from the custom profile, whose frame size may be typed.
        QVERIFY(saveInDialog(f, QStringLiteral("Custom iPod Video (*.mp4)"), [](TSettingFrm &d) {
            QVERIFY(d.VresolutionCombox->isEnabled());
            d.VresolutionCombox->setEditText(QStringLiteral("176*144"));
            choose(d.VframeRateCombox, QStringLiteral("15"));
            choose(d.VBitRateCombox, QStringLiteral("256 kbps"));
            choose(d.AsampleRateCombox, QStringLiteral("22050 Hz"));
            choose(d.AChannelCombox, QStringLiteral("1 Channel Mono"));
            choose(d.ABitRateCombox, QStringLiteral("48 kbps"));
        }, QStringLiteral("Tiny"), false));

        // The next start lists it after the built-in profiles.
        QVERIFY(restart(f));
        TForm1 &w = *f.form;
        const QString tiny = QStringLiteral("Tiny (*.mp4)");
        QCOMPARE(ui(w).profileBox->profileNames().size(), builtInProfileCount + 1);
        QCOMPARE(ui(w).profileBox->profileNames().value(builtInProfileCount), tiny);
        QCOMPARE(ui(w).profileBox->positionShown(), 0);

        // Its library file reads back through the profile tool.
        const QString library = w.paths().profileDir + QStringLiteral("/Tiny");
        QProcess dump;
        dump.start(appDir + QStringLiteral("/qeromux-profile"), {QStringLiteral("dump"), library});
        QVERIFY(dump.waitForFinished(30000));
        QCOMPARE(dump.exitCode(), 0);
        const QString text = QString::fromUtf8(dump.readAllStandardOutput());
        QVERIFY2(text.contains(QStringLiteral(": 8 component image(s)")), qPrintable(text));
        for (const char *expected : {"object VresolutionCombox: TComboBox", "Text = String \"176*144\"",
                                     "Text = String \"22050 Hz\"", "Text = String \"1 Channel Mono\"",
                                     "object ABitRateCombox: TComboBox", "Text = String \"48 kbps\""})
            QVERIFY2(text.contains(QLatin1String(expected)), expected);

        // A job converted with it gets its settings.
        QVERIFY(addClip(f, clip));
        chooseProfile(w, builtInProfileCount);
        const TStartRecord &job = w.jobs().record(0);
        QCOMPARE(job.profileName.text(), tiny);
        QCOMPARE(job.videoSize.text(), QStringLiteral("176*144"));
        QCOMPARE(job.frameRate.text(), QStringLiteral("15"));
        QCOMPARE(job.videoBitRate.text(), QStringLiteral("256 kbps")); // the rate chosen in the dialog, kept as its Normal preset
        QCOMPARE(job.audioBitRate.text(), QStringLiteral("48 kbps"));
        const QString output = job.destPath;
        QCOMPARE(QFileInfo(output).fileName(), QStringLiteral("holiday clip.mp4"));

        QVERIFY(convertAll(w));
        QCOMPARE(w.jobs().row(0).status, JobStatus::done());

        const QJsonArray streams = probeStreams(output);
        const QJsonObject video = stream(streams, QStringLiteral("video"));
        const QJsonObject audio = stream(streams, QStringLiteral("audio"));
        QCOMPARE(video.value(QStringLiteral("width")).toInt(), 176);
        QCOMPARE(video.value(QStringLiteral("height")).toInt(), 144);
        // 15 is a ceiling: the clip's 25 pictures a second become every second one.
        QCOMPARE(video.value(QStringLiteral("r_frame_rate")).toString(), QStringLiteral("25/2"));
        QCOMPARE(video.value(QStringLiteral("codec_name")).toString(), QStringLiteral("mpeg4"));
        QCOMPARE(audio.value(QStringLiteral("sample_rate")).toString(), QStringLiteral("22050"));
        QCOMPARE(audio.value(QStringLiteral("channels")).toInt(), 1);
        QCOMPARE(audio.value(QStringLiteral("codec_name")).toString(), QStringLiteral("aac"));
    }

    // A profile saved from an H.264 profile keeps its encoder: after a restart a job
    // converted with it is H.264 Baseline.
    void savedH264ProfileKeepsItsEncoder()
    {
        FormFixture f;
        const QString clip = f.root.filePath(QStringLiteral("commute.flv"));
        QVERIFY(testclips::make(clip, testclips::Kind::FlashVideo, 2, QStringLiteral("320x240")));
        QVERIFY(f.form->FormCreate());
        QVERIFY(addClip(f, clip));
        QVERIFY(saveInDialog(f, QStringLiteral("iPod H.264 320x240 (*.mp4)"), [](TSettingFrm &d) {
            // The dialog offers the encoder of the profile, and the rates of its level.
            QCOMPARE(d.VencoderCombox->count(), 1);
            QCOMPARE(d.VencoderCombox->currentText(), QStringLiteral("h264"));
            QCOMPARE(d.VBitRateCombox->itemText(d.VBitRateCombox->count() - 1), QStringLiteral("768 kbps"));
            choose(d.VBitRateCombox, QStringLiteral("768 kbps"));
        }, QStringLiteral("Commute"), true));
        QCOMPARE(f.form->jobs().record(0).videoCodec.text(), QStringLiteral("h264"));

        QVERIFY(restart(f));
        TForm1 &w = *f.form;
        const QString saved = QStringLiteral("Commute (*.mp4)");
        QCOMPARE(ui(w).profileBox->profileNames().value(builtInProfileCount), saved);
        QCOMPARE(readIniString(w.paths().userProfileIniPath, saved, QStringLiteral("VideoCodec"), QString()),
                 QStringLiteral("h264"));

        QVERIFY(addClip(f, clip));
        chooseProfile(w, builtInProfileCount);
        QCOMPARE(w.jobs().record(0).videoCodec.text(), QStringLiteral("h264"));
        QVERIFY(convertAll(w));
        QCOMPARE(w.jobs().row(0).status, JobStatus::done());
        const QJsonObject video = stream(probeStreams(w.jobs().record(0).destPath), QStringLiteral("video"));
        QCOMPARE(video.value(QStringLiteral("codec_name")).toString(), QStringLiteral("h264"));
        QCOMPARE(video.value(QStringLiteral("profile")).toString(), QStringLiteral("Constrained Baseline"));
        QCOMPARE(video.value(QStringLiteral("level")).toInt(), 13);
    }

    // A profile saved from the HEVC profile keeps its size rule and its codec: after a
    // restart a job converted with it is HEVC tagged hvc1, at the saved cap, and a 4:3
    // source smaller than the box keeps its size without borders.
    void savedHevcProfileKeepsItsRule()
    {
        FormFixture f;
        const QString clip = f.root.filePath(QStringLiteral("camcorder.mp4"));
        QVERIFY(testclips::make(clip, testclips::Kind::Mp4, 2, QStringLiteral("1440x1080")));
        QVERIFY(f.form->FormCreate());
        QVERIFY(addClip(f, clip));
        QVERIFY(saveInDialog(f, QStringLiteral("iPhone/iPad HEVC 1080p (*.mp4)"), [](TSettingFrm &d) {
            QCOMPARE(d.VencoderCombox->currentText(), QStringLiteral("hevc"));
            QCOMPARE(d.VresolutionCombox->currentText(), QStringLiteral("1920*1080"));
            choose(d.VBitRateCombox, QStringLiteral("3000 kbps"));
        }, QStringLiteral("Living room"), true));
        QCOMPARE(f.form->jobs().record(0).sizeRule.text(), QString(sizeRuleFit));

        QVERIFY(restart(f));
        TForm1 &w = *f.form;
        const QString saved = QStringLiteral("Living room (*.mp4)");
        QCOMPARE(ui(w).profileBox->profileNames().value(builtInProfileCount), saved);
        QCOMPARE(readIniString(w.paths().userProfileIniPath, saved, QString(profilekey::sizeRule), QString()),
                 QString(sizeRuleFit));

        QVERIFY(addClip(f, clip));
        chooseProfile(w, builtInProfileCount);
        QCOMPARE(w.jobs().record(0).sizeRule.text(), QString(sizeRuleFit));
        QVERIFY(convertAll(w));
        QCOMPARE(w.jobs().row(0).status, JobStatus::done());
        const QString output = w.jobs().record(0).destPath;
        const QJsonObject video = stream(probeStreams(output), QStringLiteral("video"));
        QCOMPARE(video.value(QStringLiteral("codec_name")).toString(), QStringLiteral("hevc"));
        QCOMPARE(video.value(QStringLiteral("codec_tag_string")).toString(), QStringLiteral("hvc1"));
        QCOMPARE(video.value(QStringLiteral("profile")).toString(), QStringLiteral("Main"));
        QCOMPARE(video.value(QStringLiteral("width")).toInt(), 1440);
        QCOMPARE(video.value(QStringLiteral("height")).toInt(), 1080);
        const double rate = video.value(QStringLiteral("bit_rate")).toString().toDouble();
        QVERIFY2(rate > 0 && rate <= 3000000, qPrintable(QString::number(rate)));
        const shownpicture::Written written = shownpicture::examine(output);
        QVERIFY2(written.picture == QRect(0, 0, 1440, 1080), qPrintable(shownpicture::describe(written)));
    }
};

QTEST_MAIN(TestUserProfileRun)
#include "tst_userprofilerun.moc"
