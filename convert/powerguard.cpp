#include "convert/powerguard.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QSessionManager>

namespace qeromux {

PowerGuard::PowerGuard(PowerGuardParts parts)
    : m_parts(std::move(parts))
{
    showWarning = [this](const QString &text) {
        QString shown = text;
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QMessageBox box(QMessageBox::Warning, QStringLiteral("System Message"), shown, QMessageBox::Ok, m_parts.window);
        box.exec();
    };
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // The session manager waits for the answer, so it is given in the signal itself.
        connect(app, &QGuiApplication::commitDataRequest, this, &PowerGuard::commitDataRequested, Qt::DirectConnection);
    }
}

PowerGuard::~PowerGuard()
{
    if (m_power)
        m_power->setInhibited(false, {});
}

bool PowerGuard::converting() const
{
    return m_parts.converting && m_parts.converting();
}

bool PowerGuard::queryEndSessionGuard()
{
    if (!converting()) {
        m_parts.stopPreview(); // runs even while that button is disabled
        return true;
    }
    showWarning(QStringLiteral("Qeromux  2.58.12 is running!\r\n\r\nNO Turning off!"));
    return false;
}

bool PowerGuard::powerBroadcastGuard()
{
    if (!converting()) {
        m_parts.stopPreview(); // runs even while that button is disabled
        return true;
    }
    m_parts.bringToFront();
    showWarning(QStringLiteral("Qeromux  2.58.12 is running!\r\n\r\nNO Hiberate or Standby!"));
    return false;
}

void PowerGuard::commitDataRequested(QSessionManager &manager)
{
    if (converting())
        manager.allowsInteraction(); // the right to show the warning before answering
    if (!queryEndSessionGuard())
        manager.cancel();
}

platform::PowerBackend &PowerGuard::power()
{
    if (!m_power)
        setPowerBackend(platform::makeLogindPower());
    return *m_power;
}

void PowerGuard::setPowerBackend(std::unique_ptr<platform::PowerBackend> backend)
{
    if (m_power)
        m_power->setInhibited(false, {});
    m_power = std::move(backend);
    connect(m_power.get(), &platform::PowerBackend::shutdownOrSleepAhead, this, [this] { powerBroadcastGuard(); });
    updateLock();
}

void PowerGuard::updateLock()
{
    const bool wanted = converting();
    // Nothing reaches the system's power service until there is something to guard.
    if (!m_power && !wanted)
        return;
    power().setInhibited(wanted, QStringLiteral("A video conversion is running"));
}

} // namespace qeromux
