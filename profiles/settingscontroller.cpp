/*
 * Runs one round of the settings dialog for the chosen jobs. The first of them decides the profile
 * and the values shown, while the profile's library file supplies the choices. On OK the results
 * go to the jobs-at-once setting, the main window's profile box, the jobs and at last the two
 * quality boxes. The dialog lives on between rounds, and after a Cancel just the profiles saved in
 * the meantime are taken over.
 */
#include "profiles/settingscontroller.h"

#include "profiles/jobsettings.h"
#include "profiles/profileaccess.h"
#include "profiles/profilebox.h"
#include "profiles/profilechooser.h"
#include "profiles/settingfrm.h"

#include <QFileInfo>

namespace qeromux {

SettingsController::SettingsController(const Skin &skin, SettingsHost host, QObject *parent)
    : QObject(parent), m_skin(skin), m_host(std::move(host))
{
}

void SettingsController::settingBtnClick()
{
    if (!m_dialog)
        m_dialog = new TSettingFrm(m_skin, *m_host.prompts, m_host.mainWindow, *m_host.saveasFrm, m_host.mainWindow);
    const QList<int> rows = jobsToChange(*m_host.selection);
    if (rows.isEmpty()) {
        m_host.prompts->notice(m_host.mainWindow, QStringLiteral("First select a file(s)!"));
        return;
    }
    // Jobs being converted keep their settings; with nothing else chosen, say why.
    if (allLocked(*m_host.jobs, rows)) {
        m_host.prompts->notice(m_host.mainWindow, lockedJobNotice());
        return;
    }
    const TStartRecord job = m_host.jobs->record(rows.first());
    const QStringList names = m_host.profileBox->profileNames();
    m_dialog->prepare(*m_host.paths, names);
    const int position = profilePosition(names, job.profileName);
    // A profile that is not in the list gives a negative position, which leaves the box without a
    // selection.
    m_dialog->profileComBox->setCurrentIndex(position);
    // Read with the room the dialog's own choice uses, so that every saved path reads back whole.
    const QString library = profileLibraryPath(position, job.profileName, m_dialog->files(), iniRoomLong);
    if (!QFileInfo(library).isFile()) {
        m_host.prompts->notice(m_host.mainWindow, QStringLiteral("Can't found  library file for selected profile!"));
        return;
    }
    if (!m_dialog->loadLibrary(library))
        return;
    // The load filled in the profile's own values; the job's values are laid over them afterwards,
    // or the load would replace them.
    LibraryBoxes boxes = m_dialog->boxes();
    selectJobValues(boxes, job);
    m_dialog->setBoxes(boxes);

    m_dialog->jobsAtOnceBox->clear();
    m_dialog->jobsAtOnceBox->addItems(m_host.jobsAtOnceChoices);
    // A kept index beyond the list falls on the last entry: 9 with 8 choices becomes 7. With no
    // choices it is -1, no selection.
    m_dialog->jobsAtOnceBox->setCurrentIndex(qMin(m_host.jobsAtOnce(), m_dialog->jobsAtOnceBox->count() - 1));

    m_dialog->placeOver(*m_host.mainWindow);
    const int shownBefore = m_host.profileBox->positionShown();
    if (m_dialog->exec() != QDialog::Accepted) {
        // Profiles saved meanwhile are kept; the choice shown stays.
        if (m_dialog->profilesChanged) {
            takeProfileList();
            m_host.profileBox->showPosition(shownBefore);
        }
        return;
    }
    if (m_dialog->profilesChanged)
        takeProfileList();
    // A failure to keep this setting is reported but does not stop the job settings below.
    if (const WriteResult kept = m_host.keepJobsAtOnce(m_dialog->jobsAtOnceBox->currentIndex()); !kept)
        m_host.prompts->notice(m_host.mainWindow, kept.error);
    // The new list must be in place first: a profile added in this round has its index only there.
    m_host.profileBox->showPosition(m_dialog->profileComBox->currentIndex());
    const QString chosen = m_dialog->profileComBox->currentText();
    const QString sizeRule = readProfileValue(profilePosition(m_host.profileBox->profileNames(), chosen), chosen,
                                              profilekey::sizeRule, QString(), m_dialog->files());
    // boxes() is read anew, as the local copy holds the values from before the dialog was shown.
    applySettingsToJobs(*m_host.jobs, rows, chosen, m_dialog->boxes(), sizeRule, m_host.ensureDestinationFolder);
    // Comes last, so the jobs are already changed when a bit rate cannot be converted.
    showQualityLevels();
}

void SettingsController::takeProfileList()
{
    m_host.profileBox->setProfileNames(m_dialog->profileNames());
}

void SettingsController::showQualityLevels()
{
    // The levels compare the dialog's bit rates with the Normal presets of the profile
    // now shown; a bit rate without a number ends here with the conversion error.
    const QString name = m_host.profileBox->currentText();
    const int position = m_host.profileBox->positionShown();
    const ProfileFiles files = m_dialog->files();
    const QString videoNormal = readProfileValue(position, name, profilekey::videoBitRateNormal,
                                                 profiledefault::videoBitRate, files);
    m_host.VQualityBtn->setCurrentText(qualityForBitRate(m_dialog->VBitRateCombox->currentText(), videoNormal));
    const QString audioNormal = readProfileValue(position, name, profilekey::audioBitRateNormal,
                                                 profiledefault::audioBitRate, files);
    m_host.AQualityBtn->setCurrentText(qualityForBitRate(m_dialog->ABitRateCombox->currentText(), audioNormal));
}

} // namespace qeromux
