#pragma once

#include "ui/formservices.h"
#include "ui/imagebutton.h"
#include "ui/skin.h"
#include "platform/userfolders.h"
#include "destination/destinationhistory.h"
#include "jobs/joblistmodel.h"
#include "jobs/joblistview.h"
#include "profiles/profilebox.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSlider>
#include <QTimer>
#include <QTreeView>
#include <QWidget>

#include <memory>

namespace qeromux {

class TlogFrm;
class TaboutFrm;
class BatchRun;
class IpodChooser;
class JobListController;
class DestinationController;
class ProfileChooser;
class EditDialogs;
class SettingsController;
class TsaveasFrm;
class MainPreview;
class TtrimFrm;
class JobJournal;
class JobListActions;
class PreviewControl;
class ChoiceKeeper;

// The main window. Handlers read the controls and hand over to the class of
// their subsystem; the window itself keeps no logic of its own.
class TForm1 : public QWidget
{
    Q_OBJECT
public:
    // The window's designed size and place, in the program's own pixels.
    static constexpr QSize clientSize{795, 562};
    static constexpr QPoint designedPlace{249, 113};

    explicit TForm1(FormServices services, QWidget *parent = nullptr);
    ~TForm1() override;

    // Start-up of the window; false when no usable user path exists (the
    // window must then not be shown).
    bool FormCreate();
    // Exit steps; run once however the window closes.
    void FormDestroy();

    void minBtnClick();
    void closeBtnClick();
    void suiImagePanel1MouseDown(Qt::MouseButton button);
    void logBtnClick();
    void helpBtnClick();
    void aboutBtnClick();
    // A later copy of the program asked this one to come to the front.
    void restoreRequested();

    // Conversion of the job list: the run, the action after it and the guards
    // against session end and sleep (convert/batchrun.h).
    void startButtonClick();
    BatchRun &batchRun() { return *m_batchRun; }

    // The job list's journal: offered back at start after a crash, kept on every
    // change, removed by a clean exit (jobs/jobjournal.h).
    void restoreJobList();
    JobJournal &journal() { return *m_journal; }
    // The journal cannot be written: said once in a box, kept in the status line.
    void journalWriteFailed(const QString &message);

    // Job list, destination and profile handlers hand over to their subsystems.
    void addButtonClick();
    void profileBoxSelect();
    void VQualityBtnSelect();
    void AQualityBtnSelect();
    void browseBtnClick();
    void OpenBtnClick();
    // The settings gear: advanced profile settings and saving user profiles.
    void settingBtnClick();
    SettingsController &settingsController() { return *m_settings; }
    TsaveasFrm *saveasFrm() const { return m_saveasFrm; }

    // The Crop and Effect buttons open their dialogs on the current job (dialogs/editdialogs.h).
    void CropBtnClick();
    void effectBtnClick();
    EditDialogs &editDialogs() { return *m_editDialogs; }
    // The preview and snapshots hand over to MainPreview (preview/mainpreview.h).
    void previewBtnClick();
    void pauseBtnClick();
    void stopBtnClick();
    void snapshotBtnClick();
    void shotDirButtonClick();
    MainPreview &preview() { return *m_preview; }
    PreviewControl &previewControl();

    // The per-job edit dialogs (dialogs/), made on first use and kept.
    void trimBtnClick();

    // Showing, moving, removing and renaming jobs (jobs/joblistactions.h).
    void listviewMouseDown(Qt::MouseButton button, QPoint position);
    void mUpBtnClick();
    void mDownBtnClick();
    void delBtnClick();
    void clearBtnClick();
    void listEditChange();
    void listEditKeyPress();
    void listEditExit();

    // Runs a handler under the general error report.
    void guard(const std::function<void()> &handler);
    Prompts &prompts() const { return *m_services.prompts; }
    QString homeDir() const { return m_services.folders.homeDir; }
    bool openUrl(const QUrl &url) const { return m_services.openUrl(url); }
    // The desktop opens a local file or folder, or a message names the path.
    bool openLocalPath(const QString &path) { return qeromux::openLocalPath(m_services, this, path); }
    JobListController &jobListController() { return *m_jobList; }
    DestinationController &destinationController() { return *m_destination; }
    ProfileChooser &profileChooser() { return *m_profiles; }
    // The last choices of profile, qualities and Add dialog, kept across starts.
    ChoiceKeeper &choices() { return *m_choices; }

    const UserPaths &paths() const { return m_paths; }
    DestinationHistory &destinationHistory() { return m_history; }
    JobListModel &jobs() { return m_jobs; }
    QItemSelectionModel &jobSelection() { return *listview->selectionModel(); }
    TlogFrm *logFrm() const { return m_logFrm; }
    TaboutFrm *aboutFrm() const { return m_aboutFrm; }

signals:
    void formClosed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The controls, named as designed. Others reach them by these names as
    // object names; each subsystem is handed those it drives.
    ImagePanel *suiImagePanel1;
    ImageButton *addButton;
    QLabel *addLabel;
    ImageButton *trimBtn;
    ImageButton *CropBtn;
    ImageButton *effectBtn;
    ImagePanel *listPanel;
    JobListView *listview;
    QLineEdit *listEdit;
    ImageButton *mUpBtn;
    ImageButton *mDownBtn;
    ImageButton *delBtn;
    ImageButton *clearBtn;
    ProfileBox *profileBox;
    QLabel *Label1;
    QComboBox *VQualityBtn;
    QLabel *Label2;
    QComboBox *AQualityBtn;
    ImageButton *settingBtn;
    QLineEdit *pathdir;
    ImageButton *OpenBtn;
    QComboBox *afterDoneBox;
    ImageButton *startButton;
    QProgressBar *ProgressBar1;
    QLabel *progressEdit;
    ImageButton *logBtn;
    ImagePanel *playpanel;
    QLabel *videoNamelabel;
    QLabel *pretimeLabel;
    QSlider *TrackBar1;
    QLabel *moveEdit;
    ImageButton *previewBtn;
    ImageButton *pauseBtn;
    ImageButton *stopBtn;
    ImageButton *shotDirButton;
    QLabel *appLabel;
    ImageButton *minBtn;
    ImageButton *closeBtn;
    QLabel *trimLabel;
    QLabel *cropLabel;
    QLabel *effectLabel;
    ImageButton *aboutBtn;
    QLabel *aboutLabel;
    ImageButton *helpBtn;
    QLabel *helpLabel;
    QLabel *Label10;
    QLabel *Label13;
    ImageButton *browseBtn;
    QLabel *Label14;
    ImageButton *snapshotBtn;

    void buildControls();
    // Encoders of a run at once, and probes of an add: one per core unless chosen.
    int jobsAtOnce() const;
    void startRun();
    void applyRoundedOutline();
    ImageButton *makeButton(const QString &skinName, QWidget *parent, QRect geometry, const QString &hint = {});
    QLabel *makeLabel(const QString &text, QWidget *parent, QPoint at, bool bold = false);
    void placeCaptionOnButton(QLabel *caption, ImageButton *button);
    // A press runs the handler of the subsystem under the error report.
    template<typename Target>
    void onClick(ImageButton *button, Target *target, void (Target::*handler)());

    std::unique_ptr<BatchRun> m_batchRun;
    IpodChooser *m_ipods = nullptr;
    FormServices m_services;
    Skin m_skin;
    JobJournal *m_journal = nullptr;
    EditDialogs *m_editDialogs = nullptr;
    MainPreview *m_preview = nullptr;
    TtrimFrm *m_trimFrm = nullptr;
    UserPaths m_paths;
    DestinationHistory m_history;
    JobListModel m_jobs;
    bool m_destroyed = false;
    TlogFrm *m_logFrm = nullptr;
    TaboutFrm *m_aboutFrm = nullptr;
    JobListController *m_jobList = nullptr;
    DestinationController *m_destination = nullptr;
    ProfileChooser *m_profiles = nullptr;
    TsaveasFrm *m_saveasFrm = nullptr;
    SettingsController *m_settings = nullptr;
    JobListActions *m_listActions = nullptr;
    ChoiceKeeper *m_choices = nullptr;
};

} // namespace qeromux
