#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

namespace qeromux::platform {

// Desktop notices. The program holds one of these; tests hand it a stand-in.
class Notifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Shows a notice with actions (key, label, key, label...) and returns at
    // once; where no one shows notices, nothing happens.
    virtual void notify(const QString &summary, const QString &body, const QStringList &actions) = 0;

signals:
    // The user chose an action of one of our notices.
    void actionInvoked(const QString &key);
};

// The freedesktop Notifications service on the session bus. Every call is sent
// without waiting for its answer; a missing bus or service is no error.
class FreedesktopNotifier : public Notifier
{
    Q_OBJECT
public:
    explicit FreedesktopNotifier(QObject *parent = nullptr);

    void notify(const QString &summary, const QString &body, const QStringList &actions) override;

private slots:
    void onActionInvoked(uint id, const QString &key);
    void onClosed(uint id, uint reason);

private:
    bool connectBus();
    bool m_connected = false;
    QSet<uint> m_shown; // our notices still up
};

std::unique_ptr<Notifier> makeDesktopNotifier(QObject *parent = nullptr);

} // namespace qeromux::platform
