#pragma once

#include "ui/imagebutton.h"
#include "ui/prompts.h"
#include "jobs/joblistmodel.h"
#include "preview/embeddedplayer.h"
#include "preview/previewcontrol.h"
#include "tools/processrunner.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QUrl>

#include <functional>

namespace qeromux {

// The controls of the main window that the preview drives.
struct PreviewControls
{
    QWidget *form = nullptr; // owner of the messages
    QWidget *playpanel = nullptr;
    ImageButton *previewBtn = nullptr;
    ImageButton *pauseBtn = nullptr;
    ImageButton *stopBtn = nullptr;
    QSlider *TrackBar1 = nullptr;
    QLabel *pretimeLabel = nullptr;
    QLabel *videoNamelabel = nullptr;
    QLabel *moveEdit = nullptr;
    QLineEdit *listEdit = nullptr;
    QLineEdit *pathdir = nullptr;
    JobListModel *jobs = nullptr;
    QItemSelectionModel *selection = nullptr;
};

struct PreviewServices
{
    Prompts *prompts = nullptr;
    QString appDir;
    std::function<bool(const QString &)> killProcessByName;
    std::function<bool(const QUrl &)> openUrl;
    // The general error report around handlers that Qt calls directly.
    std::function<void(const std::function<void()> &)> guard;
};

// The main window's preview: Play, Pause, Stop, the position display and the seek
// bar around one embedded player, and the snapshots of the previewed second.
class MainPreview : public QObject, public PreviewControl
{
    Q_OBJECT
public:
    MainPreview(PreviewControls controls, PreviewServices services, QObject *parent = nullptr);

    void previewBtnClick();
    void pauseBtnClick();
    void stopBtnClick() { stopPreview(); }
    void snapshotBtnClick();
    void shotDirButtonClick();
    void previewTick();
    // The exit steps: Q to an adopted player.
    void endAtExit();

    // PreviewControl
    void stopPreview() override;
    void loadPreviewSource(const TStartRecord &job) override;
    void resetPreview() override;
    bool hasPlayer() const override { return m_player.hasWindow(); }
    bool playerRunning() const override { return m_player.state() != EmbeddedPlayer::State::Idle; }
    void setSnapshotDir(const QString &folder) override;

    EmbeddedPlayer &player() { return m_player; }
    const QString &snapshotDir() const { return m_snapshotDir; }
    const QString &previewSourcePath() const { return m_previewSourcePath; }
    int previewSeconds() const { return m_previewSeconds; }
    int previewDurationSeconds() const { return m_previewDurationSeconds; }
    const ToolProcess &snapshotProcess() const { return m_snapshotProcess; }

signals:
    // A snapshot's file was written.
    void snapshotSaved(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void launchPreview();
    void playerStateChanged(EmbeddedPlayer::State state);
    void showReady();
    void showPositionText(int seconds);
    void openFolder(const QString &folder);
    void setLabel(QLabel *label, const QString &text);

    PreviewControls m_c;
    PreviewServices m_services;
    EmbeddedPlayer m_player;
    ToolProcess m_snapshotProcess;
    QString m_previewSourcePath;
    QString m_previewDurationText = QStringLiteral("00:00:00");
    int m_previewDurationSeconds = 0;
    int m_previewSeconds = 0;
    QString m_snapshotDir;
};

} // namespace qeromux
