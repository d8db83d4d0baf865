#pragma once

#include "dialogs/cropsettings.h"
#include "dialogs/cropview.h"
#include "ui/skinneddialog.h"
#include "dialogs/toolcall.h"

#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>

namespace qeromux {

// A margin box: 0 to 100 in steps of 2 with its arrows; a typed number is taken
// as typedCropMargin makes it.
class MarginSpinEdit : public QSpinBox
{
    Q_OBJECT
public:
    explicit MarginSpinEdit(QWidget *parent = nullptr);

protected:
    QValidator::State validate(QString &text, int &pos) const override;
    int valueFromText(const QString &text) const override;
};

// The crop and zoom dialog: the zoom choice and the margins of one job, over a
// still of its source that shows what is kept and the frame that is written.
class TCropFrm : public SkinnedDialog
{
    Q_OBJECT
public:
    // vidmill is found in appDir; the still is written into scratchDir.
    TCropFrm(const Skin &skin, QString appDir, QString scratchDir, QWidget *parent = nullptr);

    // Shows a job's settings and starts taking its still.
    void loadJob(const TStartRecord &job);
    // What OK stores.
    CropSettings settings() const;
    void setSettings(const CropSettings &settings);

    void suiButton1Click(); // Reset
    void autoBtnClick();    // finds the black borders

    QComboBox *zoomCombox;
    QPushButton *suiButton1;
    MarginSpinEdit *Upedit;
    MarginSpinEdit *leftedit;
    MarginSpinEdit *rightedit;
    MarginSpinEdit *downedit;
    QPushButton *suiButton2;
    QPushButton *suiButton3;
    QPushButton *autoBtn;
    CropView *cropView;
    QLabel *outputLabel;

signals:
    // The still of the loaded job is shown (or could not be taken).
    void stillSettled();
    // Auto has finished, with or without borders.
    void bordersSettled();

public slots:
    void done(int result) override;

private:
    void redraw();
    void stopLookingForBorders();
    void takeStill();
    void stillTaken(const QString &output, bool timedOut);
    void bordersFound(const QString &output, bool timedOut);

    QString m_scratchDir;
    TStartRecord m_job;
    ToolCall *m_still;
    ToolCall *m_borders;
    QString m_stillSource; // whose still the view holds
};

} // namespace qeromux
