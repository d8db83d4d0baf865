#pragma once

#include "ui/prompts.h"
#include "app/rememberedchoices.h"

#include <QObject>

class QComboBox;

namespace qeromux {

class ProfileBox;

struct ChoiceControls
{
    ProfileBox *profileBox = nullptr;
    QComboBox *VQualityBtn = nullptr;
    QComboBox *AQualityBtn = nullptr;
};

// Brings back the user's last choices at start and keeps each new one at once,
// so a crash loses none. Only the user's choices count: a selection made by code
// (showing a job's own profile) is not remembered.
class ChoiceKeeper : public QObject
{
    Q_OBJECT
public:
    ChoiceKeeper(ChoiceControls controls, QObject *parent = nullptr);

    // Once the profile names are listed: shows the remembered profile (the first
    // when it is no longer listed) and quality levels, and from now on keeps
    // choices in profileDir.
    void restore(const QString &profileDir);

    // Where the Add dialog opens; an accepted dialog's place is kept.
    SourceDialogPlace addDialogPlace() const { return m_place; }
    void keepAddDialogPlace(const SourceDialogPlace &place);

private:
    void keep(const QString &key, const QString &value);

    ChoiceControls m_controls;
    QString m_path;
    SourceDialogPlace m_place;
};

} // namespace qeromux
