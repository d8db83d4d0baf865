#pragma once

#include "ui/prompts.h"
#include "platform/userfolders.h"
#include "ui/skinneddialog.h"
#include "profiles/profileaccess.h"
#include "profiles/profilelibrary.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <array>

namespace qeromux {

class TsaveasFrm;

// The advanced profile settings: a profile and its eight encoding settings as
// choice lists taken from the profile's library file. The dialog changes no job;
// the main window's side (SettingsController) applies it on OK.
class TSettingFrm : public SkinnedDialog
{
    Q_OBJECT
public:
    // Questions are placed over mainWindow; saveasFrm names new profiles.
    TSettingFrm(const Skin &skin, Prompts &prompts, QWidget *mainWindow, TsaveasFrm &saveasFrm, QWidget *parent = nullptr);

    // Start of every opening: the path copies, profilesChanged cleared, the profile
    // list copied from the main window's.
    void prepare(const UserPaths &paths, const QStringList &profileNames);

    void profileComBoxSelect();
    void defaultBtnClick();
    void saveasBtnClick();

    // The eight boxes in library file order, and their present state.
    const std::array<QComboBox *, libraryBoxCount> &libraryCombos() const { return m_libraryCombos; }
    LibraryBoxes boxes() const;
    void setBoxes(const LibraryBoxes &boxes);
    // Reads a library file into the boxes; a read error is shown in an error box and
    // the boxes keep what was read before it. False on an error.
    bool loadLibrary(const QString &path);

    QStringList profileNames() const;
    ProfileFiles files() const;
    bool profilesChanged = false;

    QLabel *Label1;
    QComboBox *profileComBox;
    QPushButton *saveasBtn;
    QGroupBox *GroupBox1; // " Video "
    QLabel *Label2;
    QComboBox *VresolutionCombox;
    QLabel *Label3;
    QComboBox *VframeRateCombox;
    QLabel *Label4;
    QComboBox *VencoderCombox;
    QLabel *Label5;
    QComboBox *VBitRateCombox;
    QGroupBox *GroupBox2; // " Audio "
    QLabel *Label6;
    QComboBox *AsampleRateCombox;
    QLabel *Label7;
    QComboBox *AencoderCombox;
    QLabel *Label8;
    QComboBox *AChannelCombox;
    QLabel *Label9;
    QComboBox *ABitRateCombox;
    QLabel *jobsAtOnceLabel;
    QComboBox *jobsAtOnceBox; // encoders at once; a setting of the program, not of the job
    QPushButton *okBtn;
    QPushButton *defaultBtn;
    QPushButton *BitBtn3;

private:
    // Loads the library file of the profile at position in the dialog's list; false
    // (with its message) when the file is missing or unreadable.
    bool loadLibraryOf(int position, const QString &name);
    template<typename Handler>
    void guarded(Handler handler);

    Prompts &m_prompts;
    QWidget *m_mainWindow;
    TsaveasFrm &m_saveasFrm;
    UserPaths m_paths;
    std::array<QComboBox *, libraryBoxCount> m_libraryCombos{};
};

} // namespace qeromux
