#pragma once

#include "ui/skinneddialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSlider>

namespace qeromux {

struct TrackChoices;

// The job's sound: its volume in percent, 0 to 400, with a bubble that shows the
// value over the bar's thumb while the bar is in use; the audio track converted and
// the subtitles burnt in.
class TEffectFrm : public SkinnedDialog
{
    Q_OBJECT
public:
    TEffectFrm(const Skin &skin, QWidget *parent = nullptr);

    void TrackBar1Change();
    void TrackBar1Exit();
    void suiButton4Click(); // Reset
    // Lists the source's tracks with the job's choice shown; a list with nothing to
    // choose is disabled.
    void showTracks(const TrackChoices &choices);

    QGroupBox *GroupBox2;
    QSlider *TrackBar1;
    QLabel *vsize;
    QPushButton *suiButton4;
    QGroupBox *tracksBox;
    QComboBox *audioTrackBox;
    QComboBox *subtitleBox;
    QPushButton *okBtn;
    QPushButton *suiButton3;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace qeromux
