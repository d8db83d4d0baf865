#pragma once

#include "tools/processrunner.h"

#include <QObject>
#include <QTimer>

namespace qeromux {

// One run of vidmill whose whole output is handed over when it ends, without
// blocking the window meanwhile. A run that outlives its time limit is ended.
class ToolCall : public QObject
{
    Q_OBJECT
public:
    explicit ToolCall(QString appDir, QObject *parent = nullptr);
    ~ToolCall() override;

    // Ends a run still going, then starts this one; false when it could not start.
    bool start(const QString &commandLine, int timeoutMs);
    // Ends the run without a report.
    void cancel();
    bool isRunning() const { return m_record.isRunning(); }

signals:
    void finished(const QString &output, bool timedOut);

private:
    void ended();

    QString m_appDir;
    ToolProcess m_record;
    QTimer m_limit;
    QString m_output;
    bool m_timedOut = false;
};

} // namespace qeromux
