#pragma once

#include "platform/notifications.h"

#include <QStringList>

// Stands in for the desktop's notice service: records every notice.
class RecordingNotifier : public qeromux::platform::Notifier
{
    Q_OBJECT
public:
    struct Notice
    {
        QString summary;
        QString body;
        QStringList actions;
    };
    QList<Notice> notices;

    void notify(const QString &summary, const QString &body, const QStringList &actions) override
    {
        notices.append({summary, body, actions});
    }
    // The user chose an action of the last notice.
    void invoke(const QString &key) { emit actionInvoked(key); }
};
