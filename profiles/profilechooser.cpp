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
    m_controls.profileBox->clear();
    m_controls.profileBox->addItems(builtInProfileNames());
    const QString userIni = m_services.paths->userProfileIniPath;
    if (QFileInfo::exists(userIni))
        m_controls.profileBox->addItems(readIniSectionNames(userIni));
    m_controls.profileBox->setCurrentIndex(0);
}

QStringList itemTexts(const QComboBox &box)
{
    QStringList texts;
    for (int i = 0; i < box.count(); ++i)
        texts << box.itemText(i);
    return texts;
}

QStringList ProfileChooser::names() const
{
    return itemTexts(*m_controls.profileBox);
}

int ProfileChooser::positionOf(const QString &name) const
{
    return profilePosition(names(), name);
}

int ProfileChooser::positionShown() const
{
    return positionOf(m_controls.profileBox->currentText());
}

ProfileFiles ProfileChooser::files() const
{
    return {m_services.paths->appDir, m_services.paths->configIniPath, m_services.paths->userProfileIniPath};
}

void ProfileChooser::profileBoxSelect()
{
    const QList<int> rows = jobsToChange(*m_services.selection);
    if (rows.isEmpty())
        return;
    const QString name = m_controls.profileBox->currentText();
    const ProfileSettings settings = readProfileSettings(name, m_controls.VQualityBtn->currentIndex(),
                                                         m_controls.AQualityBtn->currentIndex(), positionShown(), files());
    const QString folder = m_services.destinationFolder();
    applyProfileToJobs(*m_services.jobs, rows, name, settings, folder);
    tellWhenLocked(rows);
}

void ProfileChooser::tellWhenLocked(const QList<int> &rows)
{
    // The choice stays shown for the jobs added next; the converting ones keep theirs.
    if (allLocked(*m_services.jobs, rows) && m_services.notice)
        m_services.notice(lockedJobNotice());
}

void ProfileChooser::applyQuality(int quality, QString (*key)(int), const QString &defaultValue, BitRateField field)
{
    const QList<int> rows = jobsToChange(*m_services.selection);
    if (rows.isEmpty())
        return;
    const QString bitRate = readProfileValue(positionShown(), m_controls.profileBox->currentText(), key(quality), defaultValue, files());
    applyBitRateToJobs(*m_services.jobs, rows, field, bitRate);
    tellWhenLocked(rows);
}

void ProfileChooser::VQualityBtnSelect()
{
    applyQuality(m_controls.VQualityBtn->currentIndex(), videoBitRateKey, profiledefault::videoBitRate, &TStartRecord::videoBitRate);
}

void ProfileChooser::AQualityBtnSelect()
{
    applyQuality(m_controls.AQualityBtn->currentIndex(), audioBitRateKey, profiledefault::audioBitRate, &TStartRecord::audioBitRate);
}

} // namespace qeromux
