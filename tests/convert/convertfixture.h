#pragma once

#include "app/mainwindow.h"
#include "convert/batchrun.h"
#include "convert/powerguard.h"
#include "recordingpower.h"
#include "samplejob.h"
#include "tests/app/scriptedprompts.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

// A main window over a temporary home whose outside effects are all recorded:
// prompts, ending processes by name, the desktop opener, the power service and
// the warning boxes of the guards.
struct ConvertFixture
{
    QTemporaryDir root;
    ScriptedPrompts prompts;
    QStringList killed;
    QList<QUrl> opened;
    QStringList warnings;
    RecordingPower *power = nullptr;
    std::unique_ptr<qeromux::TForm1> form;

    explicit ConvertFixture(const QString &appDir = QString::fromLocal8Bit(qgetenv("QEROMUX_APP_DIR")))
    {
        QDir().mkpath(home());
        qeromux::FormServices services;
        services.prompts = &prompts;
        services.folders = {appDir, home(), QStringLiteral("ann"), root.filePath(QStringLiteral("cache"))};
        services.killProcessByName = [this](const QString &name) { killed << name; return false; };
        services.openUrl = [this](const QUrl &url) { opened << url; return true; };
        form = std::make_unique<qeromux::TForm1>(services);
        auto backend = std::make_unique<RecordingPower>();
        power = backend.get();
        guard().setPowerBackend(std::move(backend));
        guard().showWarning = [this](const QString &text) { warnings << text; };
    }

    QString home() const { return root.filePath(QStringLiteral("users/ann")); }
    qeromux::BatchRun &run() { return form->batchRun(); }
    qeromux::PowerGuard &guard() { return form->batchRun().guard(); }
    qeromux::JobListModel &jobs() { return form->jobs(); }

    // A row as adding a source makes it.
    int addJob(const QString &source, const QString &destPath, const QString &length, const QString &status = QStringLiteral("ready"))
    {
        qeromux::JobRow row;
        row.caption = QFileInfo(source).fileName();
        row.fileSize = QStringLiteral("0.01 MB");
        row.duration = length;
        row.destination = QFileInfo(destPath).fileName();
        row.status = status;
        row.record = sampleJob(source, destPath, length);
        const int at = jobs().append(row);
        // As an add does when the list was empty.
        form->listview->setVisible(true);
        form->startButton->setEnabled(!form->Timer1->isActive());
        return at;
    }
    QString status(int row) { return jobs().row(row).status; }
};
