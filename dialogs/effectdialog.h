#pragma once

#include "ui/skinneddialog.h"

#include <QGroupBox>
#include <QPushButton>
#include <QSlider>

namespace qeromux {

// The volume dialog: a job's volume in percent, 0 to 400, with a bubble that
// shows the value over the bar's thumb while the bar is in use.
class TEffectFrm : public SkinnedDialog
{
    Q_OBJECT
public:
    TEffectFrm(const Skin &skin, QWidget *parent = nullptr);

    void TrackBar1Change();
    void TrackBar1Exit();
    void suiButton4Click(); // Reset

    QGroupBox *GroupBox2;
    QSlider *TrackBar1;
    QLabel *vsize;
    QPushButton *suiButton4;
    QPushButton *okBtn;
    QPushButton *suiButton3;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace qeromux
