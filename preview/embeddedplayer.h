#pragma once

#include "platform/x11windows.h"
#include "tools/processrunner.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace qeromux {

// One `preview` player shown inside a panel of ours: started at a second of a source,
// its window found and adopted, clocked once a second, paused and resumed with P,
// ended with Q. Seeking is a new launch. It knows only its panel; the window or
// dialog around it follows its signals and sets its own controls.
class EmbeddedPlayer : public QObject
{
    Q_OBJECT
public:
    enum class State {
        Idle,     // no player of ours is shown
        Starting, // a player runs, its window is being looked for
        Playing,  // window adopted, clock running
        Paused,   // window adopted, clock stopped
    };
    Q_ENUM(State)

    struct Settings
    {
        QString appDir;
        // Ends every player started from the program folder (FormServices::killProcessByName).
        std::function<bool(const QString &)> killProcessByName;
        int looks = 41;             // looks for the window, 50 ms apart
        bool trailingBlank = false; // the trim dialog's command line ends with a blank
    };

    EmbeddedPlayer(QWidget *panel, Settings settings, QObject *parent = nullptr);
    ~EmbeddedPlayer() override;

    // Ends whatever player runs (ours directly, others of the program folder by name)
    // and starts a new one at `seconds`. The result comes as stateChanged: Playing once
    // the window is adopted, Idle when the player could not start or showed no window.
    // While a launch is still looking, a second call for the same source and second is
    // the same request and starts nothing more.
    void launch(const QString &sourcePath, int seconds);
    // Playing -> Paused (P, clock stopped); Paused -> Playing (clock started, P).
    void pause();
    void resume();
    // Sends Q to an adopted window and lets the player go; a player still being looked
    // for is ended. Back to Idle.
    void stop();
    // Stops the clock and forgets the window without sending a key, ending our player
    // at once (a seek: a new launch follows).
    void abandon();
    // Stops the clock, forgets the window and ends every player: ours at once, others
    // of the program folder by name (the trim dialog when it closes or loses the focus).
    void endPlayers();

    State state() const { return m_state; }
    bool hasWindow() const { return m_window != 0; }
    platform::NativeWindow window() const { return m_window; }
    // The running player process of the last launch, or null.
    const QProcess *process() const { return m_process.process(); }
    bool clockRunning() const { return m_clock.isActive(); }
    // The native window inside the panel that the player's window is put into.
    QWidget *host() const { return m_host; }

signals:
    // One second of playing has passed.
    void tick();
    void stateChanged(EmbeddedPlayer::State state);
    // The player process ended by itself (window closed, end of file, crash, killed from
    // outside); stateChanged(Idle) follows.
    void playerEnded();

private:
    void lookForWindow();
    void adopt(platform::NativeWindow window);
    void playerFinished();
    void endOwnPlayer();
    void setState(State state);

    QPointer<QWidget> m_host;
    Settings m_settings;
    ToolProcess m_process;
    QTimer m_clock;
    QTimer m_search;
    int m_looksLeft = 0;
    QString m_launchedPath;
    int m_launchedSeconds = -1;
    platform::NativeWindow m_window = 0;
    State m_state = State::Idle;
};

} // namespace qeromux
