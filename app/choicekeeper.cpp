/*
 * Carries the profile, the two quality levels and the Add dialog's place from one start to the
 * next. restore reads them and sets m_path; keep writes there, so nothing is saved before restore
 * has run with a folder. restore needs the boxes filled, since it looks its texts up in them.
 */
#include "app/choicekeeper.h"

#include "profiles/profileaccess.h"
#include "profiles/profilebox.h"

#include <QComboBox>

namespace qeromux {

namespace {

void selectText(QComboBox *box, const QString &text)
{
    // MatchFixedString compares the whole text without regard to case; a text not in the box gives
    // -1 and leaves the selection alone.
    const int index = box->findText(text, Qt::MatchFixedString);
    if (index >= 0)
        box->setCurrentIndex(index);
}

} // namespace

ChoiceKeeper::ChoiceKeeper(ChoiceControls controls, QObject *parent) : QObject(parent), m_controls(controls)
{
    // activated: the user's choice only.
    const auto keepText = [this](QComboBox *box, const QString &key) {
        connect(box, &QComboBox::activated, this, [this, box, key] { keep(key, box->currentText()); });
    };
    keepText(m_controls.profileBox, choicekeys::profile);
    keepText(m_controls.VQualityBtn, choicekeys::videoQuality);
    keepText(m_controls.AQualityBtn, choicekeys::audioQuality);
}

void ChoiceKeeper::restore(const QString &profileDir)
{
    if (profileDir.isEmpty())
        return;
    m_path = choicesPath(profileDir);
    const RememberedChoices choices = loadChoices(m_path);
    if (!choices.profileName.isEmpty())
        m_controls.profileBox->showPosition(
            std::max(0, profilePosition(m_controls.profileBox->profileNames(), choices.profileName)));
    selectText(m_controls.VQualityBtn, choices.videoQuality);
    selectText(m_controls.AQualityBtn, choices.audioQuality);
    m_place = {choices.addFolder, choices.addFilter};
}

void ChoiceKeeper::keepAddDialogPlace(const SourceDialogPlace &place)
{
    // Each half is written only when it changed; m_place takes the new value even without m_path,
    // so addDialogPlace still returns it.
    if (place.folder != m_place.folder)
        keep(choicekeys::addFolder, place.folder);
    if (place.filter != m_place.filter)
        keep(choicekeys::addFilter, place.filter);
    m_place = place;
}

void ChoiceKeeper::keep(const QString &key, const QString &value)
{
    // Without a profile folder nothing is kept; a failed write only loses a convenience.
    if (!m_path.isEmpty())
        saveChoice(m_path, key, value);
}

} // namespace qeromux
