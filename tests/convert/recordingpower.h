#pragma once

#include "platform/power.h"

#include <QStringList>

// Stands in for the system's power service: records every request and answers
// as told. Nothing here reaches the real system.
class RecordingPower : public qeromux::platform::PowerBackend
{
    Q_OBJECT
public:
    QStringList calls;       // "powerOff", "hibernate", "suspend", "inhibit", "release"
    QStringList reasons;     // the reason given with each inhibit
    bool grant = true;       // the answer to every power request

    bool powerOff() override { calls << QStringLiteral("powerOff"); return grant; }
    bool hibernate() override { calls << QStringLiteral("hibernate"); return grant; }
    bool suspend() override { calls << QStringLiteral("suspend"); return grant; }
    void setInhibited(bool inhibited, const QString &reason) override
    {
        if (inhibited == m_inhibited)
            return;
        m_inhibited = inhibited;
        calls << (inhibited ? QStringLiteral("inhibit") : QStringLiteral("release"));
        if (inhibited)
            reasons << reason;
    }
    bool isInhibited() const override { return m_inhibited; }

    // The system announces that it goes to sleep or shuts down anyway.
    void announce() { emit shutdownOrSleepAhead(); }

private:
    bool m_inhibited = false;
};
