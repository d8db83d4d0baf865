#include "profiles/profilechooser.h"

#include "app/mainwindow.h"
#include "destination/destinationcontroller.h"
#include "jobs/jobedits.h"

#include <QFileInfo>

namespace qeromux {

ProfileChooser::ProfileChooser(TForm1 &form)
    : QObject(&form), m_form(form)
{
    // activated: the user's choice only, never a selection made by code.
    connect(m_form.profileBox, &QComboBox::activated, this, [this] { m_form.guard([this] { m_form.profileBoxSelect(); }); });
    connect(m_form.VQualityBtn, &QComboBox::activated, this, [this] { m_form.guard([this] { m_form.VQualityBtnSelect(); }); });
    connect(m_form.AQualityBtn, &QComboBox::activated, this, [this] { m_form.guard([this] { m_form.AQualityBtnSelect(); }); });
}

void ProfileChooser::loadProfileNames()
{
    m_form.profileBox->clear();
    m_form.profileBox->addItems(builtInProfileNames());
    const QString userIni = m_form.paths().userProfileIniPath;
    if (QFileInfo::exists(userIni))
        m_form.profileBox->addItems(readIniSectionNames(userIni));
    m_form.profileBox->setCurrentIndex(0);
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
    return itemTexts(*m_form.profileBox);
}

int ProfileChooser::positionOf(const QString &name) const
{
    return profilePosition(names(), name);
}

int ProfileChooser::positionShown() const
{
    return positionOf(m_form.profileBox->currentText());
}

ProfileFiles ProfileChooser::files() const
{
    return {m_form.paths().appDir, m_form.paths().configIniPath, m_form.paths().userProfileIniPath};
}

void ProfileChooser::profileBoxSelect()
{
    const QList<int> rows = jobsToChange(m_form.jobSelection());
    if (rows.isEmpty())
        return;
    const QString name = m_form.profileBox->currentText();
    const ProfileSettings settings = readProfileSettings(name, m_form.VQualityBtn->currentIndex(),
                                                         m_form.AQualityBtn->currentIndex(), positionShown(), files());
    const QString folder = m_form.destinationController().ensureDestinationFolder();
    applyProfileToJobs(m_form.jobs(), rows, name, settings, folder);
}

void ProfileChooser::applyQuality(int quality, QString (*key)(int), const QString &defaultValue, BitRateField field)
{
    const QList<int> rows = jobsToChange(m_form.jobSelection());
    if (rows.isEmpty())
        return;
    const QString bitRate = readProfileValue(positionShown(), m_form.profileBox->currentText(), key(quality), defaultValue, files());
    applyBitRateToJobs(m_form.jobs(), rows, field, bitRate);
}

void ProfileChooser::VQualityBtnSelect()
{
    applyQuality(m_form.VQualityBtn->currentIndex(), videoBitRateKey, profiledefault::videoBitRate, &TStartRecord::videoBitRate);
}

void ProfileChooser::AQualityBtnSelect()
{
    applyQuality(m_form.AQualityBtn->currentIndex(), audioBitRateKey, profiledefault::audioBitRate, &TStartRecord::audioBitRate);
}

} // namespace qeromux
