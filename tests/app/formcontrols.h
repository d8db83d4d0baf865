/*
 * Gives tests typed pointers to the main window's controls. Constructing a FormControls runs one
 * lookup by object name for each pointer, and a missing control ends the test program at once, so
 * later code needs no null checks. ui() builds a new set on each call.
 */
#pragma once

// The main window's controls, found by the object names the window gives them,
// for tests and benchmarks that press and read them.

#include "app/mainwindow.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSlider>

// The pointers are borrowed from the form and are valid only as long as it keeps those controls.
struct FormControls
{
    explicit FormControls(const qeromux::TForm1 &form) : m_form(form) {}

private:
    // Must stay declared above the controls: members are initialized in declaration order, and
    // each find() below reads m_form.
    const qeromux::TForm1 &m_form;

    // Both the class and the name must match. A control that exists under this name but is not a T
    // counts as missing.
    template<typename T>
    T *find(const char *name) const
    {
        // The window's own, not a same-named control of a dialog it owns.
        const QList<T *> found = m_form.findChildren<T *>(QLatin1StringView(name));
        // findChildren searches the whole object tree, including dialogs parented to the form.
        // window() gives the top-level widget a control sits in, which for a dialog's control is
        // the dialog.
        for (T *control : found) {
            if (control->window() == &m_form)
                return control;
        }
        // qFatal does not return, so the line after it is never reached.
        qFatal("the main window has no control named %s", name);
        return nullptr;
    }

public:
    // Object names are compared with letter case, so the string must be spelled just as the window
    // sets it.
    qeromux::ImagePanel *suiImagePanel1 = find<qeromux::ImagePanel>("suiImagePanel1");
    qeromux::ImageButton *addButton = find<qeromux::ImageButton>("addButton");
    QLabel *addLabel = find<QLabel>("addLabel");
    qeromux::ImageButton *trimBtn = find<qeromux::ImageButton>("trimBtn");
    qeromux::ImageButton *CropBtn = find<qeromux::ImageButton>("CropBtn");
    qeromux::ImageButton *effectBtn = find<qeromux::ImageButton>("effectBtn");
    qeromux::ImagePanel *listPanel = find<qeromux::ImagePanel>("listPanel");
    qeromux::JobListView *listview = find<qeromux::JobListView>("listview");
    QLineEdit *listEdit = find<QLineEdit>("listEdit");
    qeromux::ImageButton *mUpBtn = find<qeromux::ImageButton>("mUpBtn");
    qeromux::ImageButton *mDownBtn = find<qeromux::ImageButton>("mDownBtn");
    qeromux::ImageButton *delBtn = find<qeromux::ImageButton>("delBtn");
    qeromux::ImageButton *clearBtn = find<qeromux::ImageButton>("clearBtn");
    qeromux::ProfileBox *profileBox = find<qeromux::ProfileBox>("profileBox");
    QLabel *Label1 = find<QLabel>("Label1");
    // The class asked for follows the real widget, not the ending of its name: this one is a combo
    // box, and progressEdit below is a label.
    QComboBox *VQualityBtn = find<QComboBox>("VQualityBtn");
    QLabel *Label2 = find<QLabel>("Label2");
    QComboBox *AQualityBtn = find<QComboBox>("AQualityBtn");
    qeromux::ImageButton *settingBtn = find<qeromux::ImageButton>("settingBtn");
    QLineEdit *pathdir = find<QLineEdit>("pathdir");
    qeromux::ImageButton *OpenBtn = find<qeromux::ImageButton>("OpenBtn");
    QComboBox *afterDoneBox = find<QComboBox>("afterDoneBox");
    qeromux::ImageButton *startButton = find<qeromux::ImageButton>("startButton");
    QProgressBar *ProgressBar1 = find<QProgressBar>("ProgressBar1");
    QLabel *progressEdit = find<QLabel>("progressEdit");
    qeromux::ImageButton *logBtn = find<qeromux::ImageButton>("logBtn");
    qeromux::ImagePanel *playpanel = find<qeromux::ImagePanel>("playpanel");
    QLabel *videoNamelabel = find<QLabel>("videoNamelabel");
    QLabel *pretimeLabel = find<QLabel>("pretimeLabel");
    QSlider *TrackBar1 = find<QSlider>("TrackBar1");
    QLabel *moveEdit = find<QLabel>("moveEdit");
    qeromux::ImageButton *previewBtn = find<qeromux::ImageButton>("previewBtn");
    qeromux::ImageButton *pauseBtn = find<qeromux::ImageButton>("pauseBtn");
    qeromux::ImageButton *stopBtn = find<qeromux::ImageButton>("stopBtn");
    qeromux::ImageButton *shotDirButton = find<qeromux::ImageButton>("shotDirButton");
};

// The controls of a main window, e.g. ui(form).startButton.
inline FormControls ui(const qeromux::TForm1 &form)
{
    // The result is a temporary, but a pointer taken from it stays good after it is gone, since
    // the form owns the control.
    return FormControls(form);
}
