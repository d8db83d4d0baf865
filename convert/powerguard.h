#pragma once

#include "platform/power.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QSessionManager;
class QWidget;

namespace qeromux {

// What the guard needs: the window its warnings belong to, whom to ask whether
// the program is converting, the preview's Stop and bringing the window back.
struct PowerGuardParts
{
    QWidget *window = nullptr;
    std::function<bool()> converting;
    std::function<void()> stopPreview;
    std::function<void()> bringToFront;
};

// Keeps a running conversion from being cut off: refuses the end of the session
// and holds the system's shutdown/sleep lock while the program counts as
// converting, and warns when the system goes ahead anyway.
class PowerGuard : public QObject
{
    Q_OBJECT
public:
    explicit PowerGuard(PowerGuardParts parts);
    ~PowerGuard() override;

    // Converting, as the run says: encoders run or wait to be started.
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

    // Takes or lets go of the shutdown and sleep lock to match converting() now;
    // the run calls it whenever converting changes.
    void updateLock();

    // Shows a warning box captioned "System Message"; tests replace it.
    std::function<void(const QString &text)> showWarning;

private:
    void commitDataRequested(QSessionManager &manager);

    PowerGuardParts m_parts;
    std::unique_ptr<platform::PowerBackend> m_power;
};

} // namespace qeromux
