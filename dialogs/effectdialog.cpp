/*
 * Builds a fixed-layout dialog for a job's volume and tracks and keeps the number over the volume
 * bar in step with it. A change of the bar, by hand or through Reset, comes in as valueChanged and
 * moves and shows the bubble; the event filter hides it when the bar loses the focus. The dialog
 * stores nothing into a job itself: showTracks fills the track lists, and the choices stay in the
 * public widgets.
 */
#include "dialogs/effectdialog.h"

#include "dialogs/cropsettings.h"
#include "dialogs/dialogstyle.h"
#include "ui/accessnames.h"
#include "jobs/sourcetracks.h"
#include "ui/elidingcombobox.h"

#include <QEvent>

namespace qeromux {

namespace {

constexpr int barLeft = 6;
constexpr int bubbleTop = 18;

} // namespace

TEffectFrm::TEffectFrm(const Skin &skin, QWidget *parent)
    : SkinnedDialog(skin, QStringLiteral("Effect"), QSize(413, 260), parent)
{
    setObjectName(QStringLiteral("EffectFrm"));
    setStyleSheet(dialogStyleSheet());
    QWidget *client = clientArea();

    GroupBox2 = new QGroupBox(QStringLiteral("Volume"), client);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setGeometry(0, 4, 413, 128);

    TrackBar1 = new QSlider(Qt::Horizontal, GroupBox2);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setRange(0, 400);
    // Set before valueChanged is connected below, so the starting value does not bring up the
    // bubble.
    TrackBar1->setValue(100);
    TrackBar1->setTickPosition(QSlider::NoTicks);
    TrackBar1->setCursor(Qt::PointingHandCursor);
    // 400 pixels for 400 steps: one percent is about one pixel, which the marks below rely on.
    TrackBar1->setGeometry(barLeft, 40, 400, 26);
    TrackBar1->installEventFilter(this);
    nameControl(TrackBar1, QStringLiteral("Volume"));

    const int marks[] = {0, 100, 200, 300, 400};
    for (int percent : marks) {
        auto *label = new QLabel(QStringLiteral("%1%").arg(percent), GroupBox2);
        label->adjustSize();
        // Centres the label on its percent: 200% in a label 30 pixels wide starts at 6 + 200 - 15
        // = 191.
        const int x = barLeft + percent - label->width() / 2;
        // Keeps the outer labels inside the box: at 0% the same label would start at -9 and is put
        // at 2 instead.
        label->move(std::clamp(x, 2, GroupBox2->width() - label->width() - 2), 70);
    }

    vsize = new QLabel(QStringLiteral("100"), GroupBox2);
    vsize->setObjectName(QStringLiteral("vsize"));
    vsize->adjustSize();
    vsize->move(volumeBubbleLeft(100), bubbleTop);
    vsize->hide();

    suiButton4 = new QPushButton(QStringLiteral("Reset"), GroupBox2);
    suiButton4->setObjectName(QStringLiteral("suiButton4"));
    suiButton4->setGeometry(320, 94, 80, 24);

    tracksBox = new QGroupBox(QStringLiteral("Tracks"), client);
    tracksBox->setObjectName(QStringLiteral("tracksBox"));
    tracksBox->setGeometry(0, 136, 413, 82);
    const auto trackRow = [this](const QString &caption, const QString &objectName, const QString &name, int top) {
        auto *label = new QLabel(caption, tracksBox);
        label->setGeometry(10, top, 70, 24);
        // A titled track can be named at length: the box shortens it, its list and hint do not.
        auto *box = new ElidingComboBox(tracksBox);
        box->setObjectName(objectName);
        box->setGeometry(84, top, 316, 24);
        nameFromLabel(box, label, name);
        return box;
    };
    audioTrackBox = trackRow(QStringLiteral("&Audio:"), QStringLiteral("audioTrackBox"), QStringLiteral("Audio track"), 20);
    subtitleBox = trackRow(QStringLiteral("&Subtitles:"), QStringLiteral("subtitleBox"), QStringLiteral("Subtitles"), 50);

    okBtn = new QPushButton(QStringLiteral("OK"), client);
    okBtn->setObjectName(QStringLiteral("okBtn"));
    okBtn->setGeometry(230, 226, 80, 26);
    okBtn->setDefault(true);
    suiButton3 = new QPushButton(QStringLiteral("Cancel"), client);
    suiButton3->setObjectName(QStringLiteral("suiButton3"));
    suiButton3->setGeometry(320, 226, 80, 26);

    connect(TrackBar1, &QSlider::valueChanged, this, &TEffectFrm::TrackBar1Change);
    connect(suiButton4, &QPushButton::clicked, this, &TEffectFrm::suiButton4Click);
    connect(okBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(suiButton3, &QPushButton::clicked, this, &QDialog::reject);
}

void TEffectFrm::TrackBar1Change()
{
    const int position = TrackBar1->value();
    vsize->setText(QString::number(position));
    // No layout holds the bubble, so it has to be resized by hand when its text grows, as from 99
    // to 100.
    vsize->adjustSize();
    vsize->move(volumeBubbleLeft(position), bubbleTop);
    vsize->show();
}

void TEffectFrm::TrackBar1Exit()
{
    vsize->hide();
}

void TEffectFrm::suiButton4Click()
{
    // At 100 already, this sends no valueChanged and the bubble stays as it is.
    TrackBar1->setValue(100);
}

// The lists are emptied first, so a repeated call replaces the tracks; an index can only be chosen
// once its items are in.
void TEffectFrm::showTracks(const TrackChoices &choices)
{
    audioTrackBox->clear();
    audioTrackBox->addItems(choices.audio);
    audioTrackBox->setCurrentIndex(choices.audioIndex);
    audioTrackBox->setEnabled(choices.audio.size() > 1);
    subtitleBox->clear();
    subtitleBox->addItems(choices.subtitles);
    subtitleBox->setCurrentIndex(choices.subtitleIndex);
    subtitleBox->setEnabled(choices.subtitles.size() > 1);
}

bool TEffectFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == TrackBar1 && event->type() == QEvent::FocusOut)
        TrackBar1Exit();
    // The filter only watches: the event goes on, so the bar still handles its loss of focus.
    return SkinnedDialog::eventFilter(watched, event);
}

} // namespace qeromux
