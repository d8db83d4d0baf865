#pragma once

#include "platform/userfolders.h"
#include "jobs/jobedits.h"
#include "profiles/profileaccess.h"
#include "profiles/profilebox.h"
#include "ui/prompts.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QObject>

#include <functional>

namespace qeromux {

class JobListModel;

struct ProfileChooserControls
{
    QWidget *form = nullptr; // owner of the questions
    ProfileBox *profileBox = nullptr;
    QComboBox *VQualityBtn = nullptr;
    QComboBox *AQualityBtn = nullptr;
};

struct ProfileChooserServices
{
    Prompts *prompts = nullptr;
    JobListModel *jobs = nullptr;
    QItemSelectionModel *selection = nullptr;
    const UserPaths *paths = nullptr; // set at start, read at each choice
    // The general error report around handlers that Qt calls directly.
    std::function<void(const std::function<void()> &)> guard;
    std::function<QString()> destinationFolder; // makes the box hold an existing folder
};

// The texts of a list's items, in order.
QStringList itemTexts(const QComboBox &box);

// The profile list and the two quality lists of the main window. Their handlers
// run on the user's choice only; selections set from code change no job.
class ProfileChooser : public QObject
{
    Q_OBJECT
public:
    ProfileChooser(ProfileChooserControls controls, ProfileChooserServices services, QObject *parent = nullptr);

    // The built-in names; the user's profiles are appended at start.
    void loadProfileNames();
    int positionShown() const;
    int positionOf(const QString &name) const;
    ProfileFiles files() const;

    void profileBoxSelect();
    void VQualityBtnSelect();
    void AQualityBtnSelect();

private:
    // The jobs the choice changes; with several rows and none selected, the whole
    // list once the user agrees to be given it.
    QList<int> jobsForChoice(ListChoice kind, const QString &choice);
    // A quality choice: the bit rate of the profile shown, read from its index
    // file at each choice, goes into that field of the jobs it changes.
    void applyQuality(const QComboBox &box, ListChoice kind, QString (*key)(int), const QString &defaultValue,
                      BitRateField field);
    // Tells the user when every job of the choice is converting and kept its settings.
    void tellWhenLocked(const QList<int> &rows);
    ProfileChooserControls m_controls;
    ProfileChooserServices m_services;
};

} // namespace qeromux
