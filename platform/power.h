#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace qeromux::platform {

// What the program asks of the system's power and session manager. The program
// holds one of these; tests hand it a recording stand-in, so nothing in the test
// suite can power off, suspend or log out the machine.
class PowerBackend : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Shut down and power off. The answer is not looked at by the caller.
    virtual bool powerOff() = 0;
    // Hibernate / suspend; false when the request was refused or nobody took it.
    virtual bool hibernate() = 0;
    virtual bool suspend() = 0;

    // Holds (true) or lets go of (false) the lock that keeps the system from
    // shutting down or sleeping. Idempotent.
    virtual void setInhibited(bool inhibited, const QString &reason) = 0;
    virtual bool isInhibited() const = 0;

signals:
    // The system is about to shut down or sleep anyway (the lock was overridden).
    void shutdownOrSleepAhead();
};

// systemd-logind over the system D-Bus: PowerOff(true), Hibernate(true),
// Suspend(true), Inhibit("shutdown:sleep", "Qeromux", reason, "block") with a
// "delay" lock beside it, and the PrepareForShutdown / PrepareForSleep signals:
// a shutdown or sleep that goes ahead anyway waits until the warning is up.
std::unique_ptr<PowerBackend> makeLogindPower(QObject *parent = nullptr);

} // namespace qeromux::platform
