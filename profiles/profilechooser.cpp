/*
 * Turns the user's choice of a profile or quality into changes of jobs. Each handler first settles
 * which rows are meant, then reads the chosen values from the profile's ini file, writes them to
 * those rows and gives a notice if all of them were locked. With no rows the handler stops before
 * reading anything. The controls and services are held as plain pointers, so they have to outlive
 * the chooser.
 */
#include "profiles/profilechooser.h"

#include "jobs/jobedits.h"
#include "jobs/joblistmodel.h"

#include <QFileInfo>

namespace qeromux {

ProfileChooser::ProfileChooser(ProfileChooserControls controls, ProfileChooserServices services, QObject *parent)
    : QObject(parent), m_controls(controls), m_services(std::move(services))
{
    // activated: the user's choice only, never a selection made by code.
    connect(m_controls.profileBox, &QComboBox::activated, this, [this] { m_services.guard([this] { profileBoxSelect(); }); });
    connect(m_controls.VQualityBtn, &QComboBox::activated, this, [this] { m_services.guard([this] { VQualityBtnSelect(); }); });
    connect(m_controls.AQualityBtn, &QComboBox::activated, this, [this] { m_services.guard([this] { AQualityBtnSelect(); }); });
}

void ProfileChooser::loadProfileNames()
{
    // The built-in names must come first, since a name's place in this list becomes its stored
    // position. The sections of the user's file follow from position 25, which is how
    // profileIndexPath knows to look for them there.
    QStringList names = builtInProfileNames();
    const QString userIni = m_services.paths->userProfileIniPath;
    if (QFileInfo::exists(userIni))
        names << readIniSectionNames(userIni);
    m_controls.profileBox->setProfileNames(names);
}

QStringList itemTexts(const QComboBox &box)
{
    QStringList texts;
    for (int i = 0; i < box.count(); ++i)
        texts << box.itemText(i);
    return texts;
}

int ProfileChooser::positionOf(const QString &name) const
{
    return profilePosition(m_controls.profileBox->profileNames(), name);
}

int ProfileChooser::positionShown() const
{
    return m_controls.profileBox->positionShown();
}

ProfileFiles ProfileChooser::files() const
{
    // Put together at each call, so paths filled in after the chooser was constructed are still
    // picked up.
    return {m_services.paths->appDir, m_services.paths->configIniPath, m_services.paths->userProfileIniPath};
}

QList<int> ProfileChooser::jobsForChoice(ListChoice kind, const QString &choice)
{
    // The qualified name is needed: the member of the same name hides the free function. The
    // question is passed as a callback, so the user sees it only if that function finds it
    // necessary.
    return qeromux::jobsForChoice(*m_services.jobs, *m_services.selection, [&](int count) {
        return m_services.prompts->askYesNo(m_controls.form, giveJobsQuestion(count, kind, choice));
    });
}

void ProfileChooser::profileBoxSelect()
{
    const QString name = m_controls.profileBox->currentText();
    const QList<int> rows = jobsForChoice(ListChoice::Profile, name);
    if (rows.isEmpty())
        return; // the choice stays shown and applies to the jobs added next
    // Name and position both come from the row shown, so the section and the file searched belong
    // together. The two quality indexes pick which of the three video and audio rates is read.
    const ProfileSettings settings = readProfileSettings(name, m_controls.VQualityBtn->currentIndex(),
                                                         m_controls.AQualityBtn->currentIndex(), positionShown(), files());
    const QString folder = m_services.destinationFolder();
    applyProfileToJobs(*m_services.jobs, rows, name, settings, folder);
    tellWhenLocked(rows);
}

void ProfileChooser::tellWhenLocked(const QList<int> &rows)
{
    // The choice stays shown for the jobs added next; the converting ones keep theirs.
    if (allLocked(*m_services.jobs, rows))
        m_services.prompts->notice(m_controls.form, lockedJobNotice());
}

void ProfileChooser::applyQuality(const QComboBox &box, ListChoice kind, QString (*key)(int),
                                  const QString &defaultValue, BitRateField field)
{
    const QList<int> rows = jobsForChoice(kind, box.currentText());
    if (rows.isEmpty())
        return;
    // With Normal chosen for video, index 1 gives the key "VBRN"; if the profile lacks it, the
    // jobs get "1200 kbps".
    const QString bitRate = readProfileValue(positionShown(), m_controls.profileBox->currentText(),
                                             key(box.currentIndex()), defaultValue, files());
    applyBitRateToJobs(*m_services.jobs, rows, field, bitRate);
    tellWhenLocked(rows);
}

void ProfileChooser::VQualityBtnSelect()
{
    // The key function, the default and the record field must all be of the same kind, here video;
    // a mix would store one stream's rate in the other's field.
    applyQuality(*m_controls.VQualityBtn, ListChoice::VideoQuality, videoBitRateKey, profiledefault::videoBitRate,
                 &TStartRecord::videoBitRate);
}

void ProfileChooser::AQualityBtnSelect()
{
    applyQuality(*m_controls.AQualityBtn, ListChoice::AudioQuality, audioBitRateKey, profiledefault::audioBitRate,
                 &TStartRecord::audioBitRate);
}

} // namespace qeromux
