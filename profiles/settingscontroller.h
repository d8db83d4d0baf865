#pragma once

#include "ui/prompts.h"
#include "ui/skin.h"
#include "platform/userfolders.h"
#include "jobs/joblistmodel.h"
#include "tools/savefile.h"

#include <QComboBox>
#include <QObject>

#include <functional>

namespace qeromux {

class ProfileBox;
class TSettingFrm;
class TsaveasFrm;

// What the settings dialog needs of the main window.
struct SettingsHost
{
    QWidget *mainWindow = nullptr; // the dialog is placed over it and owned by it
    Prompts *prompts = nullptr;
    TsaveasFrm *saveasFrm = nullptr;
    ProfileBox *profileBox = nullptr;
    QComboBox *VQualityBtn = nullptr;
    QComboBox *AQualityBtn = nullptr;
    JobListModel *jobs = nullptr;
    QItemSelectionModel *selection = nullptr;
    const UserPaths *paths = nullptr;
    std::function<QString()> ensureDestinationFolder;
    // The run's encoders at once, shown and kept by the dialog: the choices
    // offered, the index chosen (0 Auto), and keeping a choice.
    QStringList jobsAtOnceChoices;
    std::function<int()> jobsAtOnce;
    std::function<WriteResult(int)> keepJobsAtOnce;
};

// The settings gear: opens the advanced profile settings for the jobs to change
// and, on OK, writes the dialog's profile and settings into them.
class SettingsController : public QObject
{
    Q_OBJECT
public:
    SettingsController(const Skin &skin, SettingsHost host, QObject *parent = nullptr);

    void settingBtnClick();
    // Made on first use and kept.
    TSettingFrm *dialog() const { return m_dialog; }

private:
    void takeProfileList();
    void showQualityLevels();

    Skin m_skin;
    SettingsHost m_host;
    TSettingFrm *m_dialog = nullptr;
};

} // namespace qeromux
