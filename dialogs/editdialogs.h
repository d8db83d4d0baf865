#pragma once

#include <QObject>

class QItemSelectionModel;
class QWidget;

namespace qeromux {

class JobListModel;
class Prompts;
class Skin;
class TCropFrm;
class TEffectFrm;
struct UserPaths;

// The Crop and Effect buttons: each opens its dialog, made on first use and kept,
// on the current job, and stores what OK says into that job only.
class EditDialogs : public QObject
{
    Q_OBJECT
public:
    struct Context
    {
        QWidget *mainWindow = nullptr;
        const Skin *skin = nullptr;
        JobListModel *jobs = nullptr;
        QItemSelectionModel *selection = nullptr;
        Prompts *prompts = nullptr;
        const UserPaths *paths = nullptr; // read when a dialog is made: set once the window has started
    };
    explicit EditDialogs(Context context, QObject *parent = nullptr);

    void CropBtnClick();
    void effectBtnClick();

    TCropFrm *cropFrm() const { return m_cropFrm; }
    TEffectFrm *effectFrm() const { return m_effectFrm; }

private:
    Context m_context;
    TCropFrm *m_cropFrm = nullptr; // children of the main window
    TEffectFrm *m_effectFrm = nullptr;
};

} // namespace qeromux
