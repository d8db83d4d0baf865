#include "preview/embeddedplayer.h"

#include "preview/previewtexts.h"

namespace qeromux {

namespace {

const QString playerImage = QStringLiteral("preview.exe");
const QString playerTitle = QStringLiteral("Preview");
constexpr int lookIntervalMs = 50;

} // namespace

EmbeddedPlayer::EmbeddedPlayer(QWidget *panel, Settings settings, QObject *parent)
    : QObject(parent), m_settings(std::move(settings))
{
    // A native window of its own covering the panel takes the player's window; only it
    // becomes native, not the form and the controls around it.
    m_host = new QWidget(panel);
    m_host->setObjectName(QStringLiteral("playerHost"));
    m_host->setAttribute(Qt::WA_DontCreateNativeAncestors);
    m_host->setAttribute(Qt::WA_NativeWindow);
    m_host->setGeometry(panel->rect());
    m_clock.setTimerType(Qt::PreciseTimer);
    m_clock.setInterval(1000);
    connect(&m_clock, &QTimer::timeout, this, &EmbeddedPlayer::tick);
    // The window is looked for from the event loop, one look at a time, so the form
    // keeps painting and answering while the player starts.
    m_search.setSingleShot(true);
    m_search.setTimerType(Qt::PreciseTimer);
    m_search.setInterval(lookIntervalMs);
    connect(&m_search, &QTimer::timeout, this, &EmbeddedPlayer::lookForWindow);
}

EmbeddedPlayer::~EmbeddedPlayer()
{
    m_clock.stop();
    m_search.stop();
    if (QProcess *process = m_process.process())
        disconnect(process, nullptr, this, nullptr);
    if (m_window)
        platform::sendKey(m_window, 'Q');
    else if (m_state == State::Starting)
        endOwnPlayer();
}

void EmbeddedPlayer::launch(const QString &sourcePath, int seconds)
{
    if (m_state == State::Starting && sourcePath == m_launchedPath && seconds == m_launchedSeconds)
        return;
    m_clock.stop();
    m_search.stop();
    endOwnPlayer();
    m_settings.killProcessByName(playerImage);

    m_launchedPath = sourcePath;
    m_launchedSeconds = seconds;
    if (!startTool(playerCommandLine(sourcePath, seconds, m_settings.trailingBlank), StartDescription::Preview,
                   m_process, m_settings.appDir)) {
        setState(State::Idle);
        return;
    }
    connect(m_process.process(), &QProcess::finished, this, &EmbeddedPlayer::playerFinished);
    m_looksLeft = m_settings.looks;
    setState(State::Starting);
    lookForWindow();
}

void EmbeddedPlayer::lookForWindow()
{
    if (m_state != State::Starting)
        return;
    --m_looksLeft;
    const platform::NativeWindow found = platform::findTopLevelWindow(playerTitle, m_process.pid(), 1);
    if (found) {
        adopt(found);
    } else if (m_looksLeft > 0) {
        m_search.start();
    } else {
        // A player that never shows a window would play on unseen and unheard-of.
        endOwnPlayer();
        setState(State::Idle);
    }
}

void EmbeddedPlayer::adopt(platform::NativeWindow window)
{
    if (!m_host || !platform::adoptWindow(window, m_host->winId())) {
        endOwnPlayer();
        setState(State::Idle);
        return;
    }
    m_window = window;
    m_clock.start();
    setState(State::Playing);
}

void EmbeddedPlayer::pause()
{
    if (m_state != State::Playing)
        return;
    platform::sendKey(m_window, 'P');
    m_clock.stop();
    setState(State::Paused);
}

void EmbeddedPlayer::resume()
{
    if (m_state != State::Paused)
        return;
    m_clock.start();
    platform::sendKey(m_window, 'P');
    setState(State::Playing);
}

void EmbeddedPlayer::stop()
{
    m_clock.stop();
    m_search.stop();
    if (m_window) {
        // Q ends the player; it closes its window and exits on its own.
        platform::sendKey(m_window, 'Q');
        if (QProcess *process = m_process.process())
            disconnect(process, nullptr, this, nullptr);
        m_process.close();
        m_window = 0;
    } else if (m_state == State::Starting) {
        endOwnPlayer();
    }
    setState(State::Idle);
}

void EmbeddedPlayer::abandon()
{
    m_clock.stop();
    m_search.stop();
    m_window = 0;
    endOwnPlayer();
    setState(State::Idle);
}

void EmbeddedPlayer::endPlayers()
{
    m_clock.stop();
    m_search.stop();
    m_window = 0;
    endOwnPlayer();
    m_settings.killProcessByName(playerImage);
    setState(State::Idle);
}

void EmbeddedPlayer::playerFinished()
{
    // Closed, at the end of a file shorter than its probed length, or crashed.
    m_clock.stop();
    m_search.stop();
    m_window = 0;
    if (QProcess *process = m_process.process())
        disconnect(process, nullptr, this, nullptr);
    m_process.close();
    emit playerEnded();
    setState(State::Idle);
}

void EmbeddedPlayer::endOwnPlayer()
{
    QProcess *process = m_process.process();
    if (!process)
        return;
    disconnect(process, nullptr, this, nullptr);
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(1000);
    }
    m_process.close();
}

void EmbeddedPlayer::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

} // namespace qeromux
