/*
 * Runs an outside tool to write one frame of a source to a picture file, then loads that file into
 * a label over the panel. request starts a run or notes the second for later, taken picks up the
 * result when the run ends and starts the noted one, and clear drops both and brings the player's
 * picture back. The runs share one file name, so they must not overlap.
 */
#include "dialogs/panelstill.h"

#include "dialogs/toolcall.h"
#include "preview/previewtexts.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPixmap>

namespace qeromux {

namespace {
constexpr int stillTimeoutMs = 20000;
}

PanelStill::PanelStill(QWidget *panel, QWidget *playerHost, const QString &appDir, QString scratchDir, QObject *parent)
    : QObject(parent)
    , m_panel(panel)
    , m_playerHost(playerHost)
    , m_label(new QLabel(panel))
    , m_call(new ToolCall(appDir, this))
    , m_scratchDir(std::move(scratchDir))
{
    m_label->setObjectName(QStringLiteral("stillLabel"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setStyleSheet(QStringLiteral("background: black;"));
    m_label->setGeometry(panel->rect());
    m_label->hide();
    connect(m_call, &ToolCall::finished, this, &PanelStill::taken);
}

bool PanelStill::isShown() const
{
    return m_label->isVisible();
}

QString PanelStill::picturePath() const
{
    return QDir(m_scratchDir).filePath(QStringLiteral("trim-still.bmp"));
}

void PanelStill::request(const QString &sourcePath, int seconds)
{
    if (sourcePath != m_sourcePath) {
        clear();
        m_sourcePath = sourcePath;
    }
    if (m_call->isRunning()) {
        // Overwrites a second already waiting: with 4 being taken, requests for 5, 6 and 9 lead to
        // 9 alone.
        m_waitingSecond = seconds;
        return;
    }
    take(seconds);
}

void PanelStill::take(int seconds)
{
    m_waitingSecond = -1;
    QDir().mkpath(m_scratchDir);
    // A picture left from before would otherwise pass for the result of a run that failed.
    QFile::remove(picturePath());
    m_takingSecond = seconds;
    if (!m_call->start(snapshotCommandLine(m_sourcePath, seconds, picturePath()), stillTimeoutMs)) {
        m_takingSecond = -1;
        emit settled(seconds, false);
    }
}

void PanelStill::taken()
{
    const int seconds = m_takingSecond;
    m_takingSecond = -1;
    const QImage still(picturePath());
    QFile::remove(picturePath());
    // A missing or unreadable file is the sign of failure; the panel then stays as it was.
    if (!still.isNull()) {
        m_label->setGeometry(m_panel->rect());
        m_label->setPixmap(QPixmap::fromImage(still.scaled(m_panel->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        if (m_playerHost)
            m_playerHost->hide();
        m_label->show();
        m_label->raise();
        m_shownSecond = seconds;
    }
    emit settled(seconds, !still.isNull());
    // Read after the signal, so a receiver that calls clear also drops the waiting second.
    if (m_waitingSecond >= 0)
        take(m_waitingSecond);
}

void PanelStill::clear()
{
    m_call->cancel();
    QFile::remove(picturePath());
    m_takingSecond = -1;
    m_waitingSecond = -1;
    m_shownSecond = -1;
    m_label->hide();
    if (m_playerHost)
        m_playerHost->show();
}

} // namespace qeromux
