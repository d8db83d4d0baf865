#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QLabel;
class QWidget;

namespace qeromux {

class ToolCall;

// A picture of a source at one second, taken by vidmill as snapshots are, shown in a
// panel in place of a paused player's picture, so a point can be chosen by eye while
// the player waits. Requests made while one is being taken wait; only the last of
// them is taken next.
class PanelStill : public QObject
{
    Q_OBJECT
public:
    // playerHost is the panel's child that holds the player's window; it is hidden
    // while a still is shown.
    PanelStill(QWidget *panel, QWidget *playerHost, const QString &appDir, QString scratchDir, QObject *parent = nullptr);

    void request(const QString &sourcePath, int seconds);
    // The player's picture again; a still being taken or waiting is dropped.
    void clear();

    bool isShown() const;
    // The second of the still shown, -1 when none.
    int shownSecond() const { return m_shownSecond; }
    QLabel *label() const { return m_label; }

signals:
    // A still of that second is shown, or none could be taken of it (shown false).
    void settled(int seconds, bool shown);

private:
    void take(int seconds);
    void taken();
    QString picturePath() const;

    QWidget *m_panel;
    QPointer<QWidget> m_playerHost;
    QLabel *m_label;
    ToolCall *m_call;
    QString m_scratchDir;
    QString m_sourcePath;
    int m_takingSecond = -1;
    int m_waitingSecond = -1;
    int m_shownSecond = -1;
};

} // namespace qeromux
