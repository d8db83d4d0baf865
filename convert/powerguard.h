#pragma once

#include "platform/power.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QSessionManager;

namespace qeromux {

class TForm1;

// Keeps a running conversion from being cut off: refuses the end of the session
// and holds the system's shutdown/sleep lock while the program counts as
// converting, and warns when the system goes ahead anyway.
class PowerGuard : public QObject
{
    Q_OBJECT
public:
    explicit PowerGuard(TForm1 &form);
    ~PowerGuard() override;

    // Converting, as the guards see it: the start button is disabled and the job
    // list holds at least one row (the run's jobDone flag is not looked at).
    bool converting() const;

    // The session wants to end: true grants it (a playing preview is stopped
    // first); false refuses it with the "NO Turning off!" warning.
    bool queryEndSessionGuard();
    // The system is about to sleep or shut down: true lets it (the preview is
    // stopped); false brings the window to the front with the "NO Hiberate or
    // Standby!" warning.
    bool powerBroadcastGuard();

    // The system's power service; the first call makes the logind one unless a
    // stand-in was set.
    platform::PowerBackend &power();
    void setPowerBackend(std::unique_ptr<platform::PowerBackend> backend);

    // Takes or lets go of the shutdown and sleep lock to match converting() now.
    // Changes are otherwise applied once control returns to the event loop, so
    // the short flicker while a row is added or between two jobs costs nothing.
    void updateLock();

    // Shows a warning box captioned "System Message"; tests replace it.
    std::function<void(const QString &text)> showWarning;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void commitDataRequested(QSessionManager &manager);
    void scheduleLockUpdate();
    void stopPreview();

    TForm1 &m_form;
    std::unique_ptr<platform::PowerBackend> m_power;
    bool m_lockUpdatePending = false;
};

} // namespace qeromux
