#pragma once

#include "jobs/jobedits.h"
#include "profiles/profileaccess.h"

#include <QComboBox>
#include <QObject>

namespace qeromux {

class TForm1;

// The texts of a list's items, in order.
QStringList itemTexts(const QComboBox &box);

// The profile list and the two quality lists of the main window. Their handlers
// run on the user's choice only; selections set from code change no job.
class ProfileChooser : public QObject
{
    Q_OBJECT
public:
    explicit ProfileChooser(TForm1 &form);

    // The built-in names; the user's profiles are appended at start.
    void loadProfileNames();
    int positionShown() const;
    int positionOf(const QString &name) const;
    ProfileFiles files() const;

    void profileBoxSelect();
    void VQualityBtnSelect();
    void AQualityBtnSelect();

private:
    QStringList names() const;
    // A quality choice: the bit rate of the profile shown, read from its index
    // file at each choice, goes into that field of the jobs to change.
    void applyQuality(int quality, QString (*key)(int), const QString &defaultValue, BitRateField field);
    TForm1 &m_form;
};

} // namespace qeromux
