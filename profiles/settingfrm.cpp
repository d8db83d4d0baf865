/*
 * Shows a profile with its eight encoding settings as combo boxes and carries their contents to
 * and from library files. A file is read into a LibraryBoxes value that setBoxes puts on the
 * widgets, and boxes() takes the same kind of value back from them, so the widgets themselves hold
 * the settings. Choosing a profile or pressing Default loads a library file; Save as stores what
 * the boxes show under a new name and sets profilesChanged for the caller. prepare must run before
 * the dialog is used, since the file paths come from it.
 */
#include "profiles/settingfrm.h"

#include "ui/accessnames.h"
#include "ui/errorreport.h"
#include "jobs/jobjournal.h"
#include "profiles/profilechooser.h"
#include "profiles/saveasfrm.h"
#include "profiles/userprofilesave.h"

#include <QFileInfo>
#include <QLineEdit>

namespace qeromux {

namespace {

// Dynamic property that carries the stored style. QComboBox knows only editable or not, so
// csDropDown and csSimple could not be told apart when the state is read back.
const char *const styleProperty = "libraryStyle";

QComboBox *makeCombo(const char *name, QWidget *parent, QRect geometry)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(geometry);
    return box;
}

QLabel *makeLabel(const QString &text, QWidget *parent, QPoint at)
{
    auto *label = new QLabel(text, parent);
    label->adjustSize();
    label->move(at);
    return label;
}

// Reads a widget back into the form a library file stores. Example: with items "24" and "30", "30"
// selected and then "25" typed, the box still has index 1 but its text no longer matches, so the
// result is itemIndex -1 and text "25".
ComboBoxState stateOf(const QComboBox &box, const QWidget &window)
{
    ComboBoxState state;
    for (int i = 0; i < box.count(); ++i)
        state.items << box.itemText(i);
    state.itemIndex = box.currentIndex();
    state.text = box.currentText();
    // A typed text that differs from the selected item replaces the selection.
    if (state.itemIndex >= 0 && state.items.at(state.itemIndex) != state.text)
        state.itemIndex = -1;
    // Asked relative to the dialog, so a box does not count as locked merely because the whole
    // window is disabled.
    state.enabled = box.isEnabledTo(&window);
    state.style = box.property(styleProperty).toString();
    return state;
}

void showState(QComboBox &box, const ComboBoxState &state)
{
    box.setEditable(state.editable());
    if (state.editable()) {
        // Enter on a typed text would otherwise add it to the items, and Save as takes the items
        // from the box. The default completer goes too, as it could turn a typed "12" into "128".
        box.setInsertPolicy(QComboBox::NoInsert);
        box.setCompleter(nullptr);
    }
    box.clear();
    box.addItems(state.items);
    // Adding items to an empty box selects the first one by itself, so the index is set
    // afterwards, -1 included. This also changes the edit text, which is why an editable box gets
    // its stored text last.
    box.setCurrentIndex(state.itemIndex);
    if (state.editable())
        box.setEditText(state.text);
    box.setEnabled(state.enabled);
    box.setProperty(styleProperty, state.style);
}

} // namespace

TSettingFrm::TSettingFrm(const Skin &skin, Prompts &prompts, QWidget *mainWindow, TsaveasFrm &saveasFrm, QWidget *parent)
    : SkinnedDialog(skin, QStringLiteral("Advanced Profile Settings"), {482, 361}, parent)
    , m_prompts(prompts)
    , m_mainWindow(mainWindow)
    , m_saveasFrm(saveasFrm)
{
    setObjectName(QStringLiteral("SettingFrm"));
    // A locked choice must look locked under the window's skin.
    setStyleSheet(QStringLiteral("QComboBox:disabled { color: #7A9396; background: #E2ECEC; border-color: #9DBFC2; }"));
    QWidget *area = clientArea();
    Label1 = makeLabel(QStringLiteral("Profile:"), area, {18, 22});
    profileComBox = makeCombo("profileComBox", area, {72, 18, 292, 22});
    profileComBox->setMaxVisibleItems(20);
    saveasBtn = new QPushButton(QStringLiteral("Save as"), area);
    saveasBtn->setObjectName(QStringLiteral("saveasBtn"));
    saveasBtn->setGeometry(378, 16, 84, 26);

    GroupBox1 = new QGroupBox(QStringLiteral(" Video "), area);
    GroupBox1->setGeometry(12, 56, 458, 116);
    Label2 = makeLabel(QStringLiteral(" Resolution:"), GroupBox1, {12, 34});
    VresolutionCombox = makeCombo("VresolutionCombox", GroupBox1, {98, 30, 140, 22});
    Label3 = makeLabel(QStringLiteral("Frame Rate:"), GroupBox1, {250, 34});
    VframeRateCombox = makeCombo("VframeRateCombox", GroupBox1, {330, 30, 116, 22});
    Label4 = makeLabel(QStringLiteral(" Encoder: "), GroupBox1, {12, 76});
    VencoderCombox = makeCombo("VencoderCombox", GroupBox1, {98, 72, 140, 22});
    Label5 = makeLabel(QStringLiteral("BitRate :"), GroupBox1, {250, 76});
    VBitRateCombox = makeCombo("VBitRateCombox", GroupBox1, {330, 72, 116, 22});

    GroupBox2 = new QGroupBox(QStringLiteral(" Audio "), area);
    GroupBox2->setGeometry(12, 182, 458, 116);
    Label6 = makeLabel(QStringLiteral("Sample Rate:"), GroupBox2, {12, 34});
    AsampleRateCombox = makeCombo("AsampleRateCombox", GroupBox2, {98, 30, 140, 22});
    Label7 = makeLabel(QStringLiteral(" Encoder: "), GroupBox2, {250, 34});
    AencoderCombox = makeCombo("AencoderCombox", GroupBox2, {330, 30, 116, 22});
    Label8 = makeLabel(QStringLiteral("Channel:"), GroupBox2, {12, 76});
    AChannelCombox = makeCombo("AChannelCombox", GroupBox2, {98, 72, 140, 22});
    Label9 = makeLabel(QStringLiteral("BitRate :"), GroupBox2, {250, 76});
    ABitRateCombox = makeCombo("ABitRateCombox", GroupBox2, {330, 72, 116, 22});

    // The boxes are wide enough for their longest choices ("2 Channels Stereo",
    // "Auto (one per core)") at every screen scale.
    jobsAtOnceLabel = makeLabel(QStringLiteral("Jobs at once:"), area, {14, 323});
    jobsAtOnceBox = makeCombo("jobsAtOnceBox", area, {90, 319, 142, 22});
    // Boxes under the same words in the two groups are told apart by their group.
    nameFromLabel(profileComBox, Label1);
    nameFromLabel(VresolutionCombox, Label2);
    nameFromLabel(VframeRateCombox, Label3);
    nameFromLabel(VencoderCombox, Label4, QStringLiteral("Video encoder"));
    nameFromLabel(VBitRateCombox, Label5, QStringLiteral("Video bit rate"));
    nameFromLabel(AsampleRateCombox, Label6);
    nameFromLabel(AencoderCombox, Label7, QStringLiteral("Audio encoder"));
    nameFromLabel(AChannelCombox, Label8);
    nameFromLabel(ABitRateCombox, Label9, QStringLiteral("Audio bit rate"));
    nameFromLabel(jobsAtOnceBox, jobsAtOnceLabel);
    okBtn = new QPushButton(QStringLiteral("OK"), area);
    okBtn->setObjectName(QStringLiteral("okBtn"));
    okBtn->setGeometry(238, 318, 72, 26);
    okBtn->setDefault(true); // not Save as, the first button met
    defaultBtn = new QPushButton(QStringLiteral("Default"), area);
    defaultBtn->setObjectName(QStringLiteral("defaultBtn"));
    defaultBtn->setGeometry(314, 318, 72, 26);
    BitBtn3 = new QPushButton(QStringLiteral("Cancel"), area); // Esc rejects the dialog as well
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setGeometry(390, 318, 72, 26);

    // The order follows LibraryBox, not the layout: VBitRateCombox is at 2 and VencoderCombox at
    // 3. Swapping two entries would put one setting's list into the other's box, on loading as on
    // saving.
    m_libraryCombos = {VresolutionCombox, VframeRateCombox, VBitRateCombox, VencoderCombox,
                       AencoderCombox,    AChannelCombox,   AsampleRateCombox, ABitRateCombox};
    setBoxes(settingsDesignBoxes());

    connect(okBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
    // activated: the user's choice only; selections made by code run no handler.
    connect(profileComBox, &QComboBox::activated, this, [this] { guarded([this] { profileComBoxSelect(); }); });
    connect(defaultBtn, &QPushButton::clicked, this, [this] { guarded([this] { defaultBtnClick(); }); });
    connect(saveasBtn, &QPushButton::clicked, this, [this] { guarded([this] { saveasBtnClick(); }); });
}

template<typename Handler>
void TSettingFrm::guarded(Handler handler)
{
    runGuarded(m_prompts, this, handler);
}

// Filling the empty list selects its first entry without running profileComBoxSelect, so the
// caller still has to choose the profile and load its library file. The eight boxes keep what the
// last opening left in them.
void TSettingFrm::prepare(const UserPaths &paths, const QStringList &profileNames)
{
    m_paths = paths;
    profilesChanged = false;
    profileComBox->clear();
    profileComBox->addItems(profileNames);
}

LibraryBoxes TSettingFrm::boxes() const
{
    LibraryBoxes state;
    for (int i = 0; i < libraryBoxCount; ++i)
        state[i] = stateOf(*m_libraryCombos[i], *this);
    return state;
}

void TSettingFrm::setBoxes(const LibraryBoxes &boxes)
{
    for (int i = 0; i < libraryBoxCount; ++i)
        showState(*m_libraryCombos[i], boxes[i]);
}

// Loading starts from what the boxes show now, because an image sets only the properties it
// stores. The result goes back to the widgets before the error is tested, so a file that breaks at
// its fourth image still shows the first three.
bool TSettingFrm::loadLibrary(const QString &path)
{
    LibraryBoxes state = boxes();
    const std::optional<StreamError> error = loadProfileLibrary(path, state);
    setBoxes(state);
    if (error) {
        m_prompts.error(this, error->message);
        return false;
    }
    return true;
}

QStringList TSettingFrm::profileNames() const
{
    return itemTexts(*profileComBox);
}

ProfileFiles TSettingFrm::files() const
{
    return {m_paths.appDir, m_paths.configIniPath, m_paths.userProfileIniPath};
}

bool TSettingFrm::loadLibraryOf(int position, const QString &name)
{
    const QString path = profileLibraryPath(position, name, files(), iniRoomLong);
    if (!QFileInfo(path).isFile()) {
        m_prompts.notice(this, QStringLiteral("Cannot found  library file for selected profile!"));
        return false;
    }
    return loadLibrary(path);
}

void TSettingFrm::profileComBoxSelect()
{
    const QString name = profileComBox->currentText();
    const int position = profilePosition(profileNames(), name);
    if (!loadLibraryOf(position, name))
        return;
    // Read after the load, since the load may lock the resolution box through a stored Enabled.
    // The exact value "T" unlocks it; with another value the box stays as the load left it.
    const QString multi = readProfileValue(position, name, profilekey::resolutionMulti, profiledefault::resolutionMulti,
                                           files(), iniRoomLong);
    if (multi == QLatin1String("T"))
        VresolutionCombox->setEnabled(true);
}

// Loads the library file again, so edits to what the file stores are lost; the profile chosen and
// the number of jobs at once stay.
void TSettingFrm::defaultBtnClick()
{
    const QString name = profileComBox->currentText();
    loadLibraryOf(profilePosition(profileNames(), name), name);
}

// Asks for a name until one is saved, saving fails or the user gives up. The name dialog keeps the
// typed text, so after a refusal or a No it can be corrected instead of typed anew.
void TSettingFrm::saveasBtnClick()
{
    // The files the program keeps beside the library files.
    const QString journal = journalPath(m_paths.profileDir);
    const QStringList reserved = {QFileInfo(m_paths.userProfileIniPath).fileName(),
                                  QFileInfo(m_paths.destinationIniPath).fileName(), QFileInfo(journal).fileName(),
                                  QFileInfo(oldJournalPath(journal)).fileName(),
                                  QFileInfo(damagedJournalPath(journal)).fileName()};
    for (;;) {
        if (!m_saveasFrm.ask())
            return;
        const QString typed = m_saveasFrm.profileEdit1->text();
        if (typed.trimmed().isEmpty())
            return;
        const QString source = profileComBox->currentText();
        const QString newName = userProfileName(typed, source);
        if (const QString refusal = profileNameRefusal(typed, newName, profileNames(), m_paths.profileDir, reserved);
            !refusal.isEmpty()) {
            m_prompts.notice(this, refusal);
            continue;
        }
        const QString libraryPath = userLibraryPath(m_paths.profileDir, typed);
        if (QFileInfo::exists(libraryPath)
            && !m_prompts.askYesNo(m_mainWindow,
                                   QStringLiteral("Would you like to replace the existing profile  ") + typed + QStringLiteral(" ?")))
            continue;
        const WriteResult saved = saveUserProfile(
            {newName, libraryPath, source, profilePosition(profileNames(), source), files(), boxes()});
        // On a failure the list and profilesChanged are left alone, so the main window does not
        // take up a profile that was not saved.
        if (!saved) {
            m_prompts.notice(this, saved.error);
            return;
        }
        // One entry per profile: a name already listed keeps its place and the selection stays.
        if (profilePosition(profileNames(), newName) < 0) {
            profileComBox->addItem(newName);
            // Selected by code, so profileComBoxSelect does not run and the boxes keep the values
            // just saved.
            profileComBox->setCurrentIndex(profileComBox->count() - 1);
        }
        // Set for a replaced profile too. The flag still counts after a later Cancel, because the
        // profile has already been written.
        profilesChanged = true;
        return;
    }
}

} // namespace qeromux
