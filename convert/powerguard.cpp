#include "convert/powerguard.h"

#include "app/mainwindow.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QSessionManager>
#include <QTimer>

namespace qeromux {

PowerGuard::PowerGuard(TForm1 &form)
    : m_form(form)
{
    showWarning = [this](const QString &text) {
        QString shown = text;
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QMessageBox box(QMessageBox::Warning, QStringLiteral("System Message"), shown, QMessageBox::Ok, &m_form);
        box.exec();
    };
    // The lock follows the converting state: the start button's enabled state and the rows.
    form.startButton->installEventFilter(this);
    JobListModel *jobs = &form.jobs();
    connect(jobs, &QAbstractItemModel::rowsInserted, this, &PowerGuard::scheduleLockUpdate);
    connect(jobs, &QAbstractItemModel::rowsRemoved, this, &PowerGuard::scheduleLockUpdate);
    connect(jobs, &QAbstractItemModel::modelReset, this, &PowerGuard::scheduleLockUpdate);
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
    return !m_form.startButton->isEnabledTo(&m_form) && m_form.jobs().count() >= 1;
}

void PowerGuard::stopPreview()
{
    // The Stop button's action runs even while that button is disabled.
    emit m_form.stopBtn->clicked(false);
}

bool PowerGuard::queryEndSessionGuard()
{
    if (!converting()) {
        stopPreview();
        return true;
    }
    showWarning(QStringLiteral("Qeromux  2.58.12 is running!\r\n\r\nNO Turning off!"));
    return false;
}

bool PowerGuard::powerBroadcastGuard()
{
    if (!converting()) {
        stopPreview();
        return true;
    }
    m_form.restoreRequested();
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

bool PowerGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        scheduleLockUpdate();
    return QObject::eventFilter(watched, event);
}

void PowerGuard::scheduleLockUpdate()
{
    if (m_lockUpdatePending)
        return;
    m_lockUpdatePending = true;
    QTimer::singleShot(0, this, [this] {
        m_lockUpdatePending = false;
        updateLock();
    });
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
