#pragma once

#include "convert/batchrun.h"
#include "convert/powerguard.h"
#include "recordingnotifier.h"
#include "recordingpower.h"
#include "samplejob.h"
#include "tests/app/formfixture.h"
#include "tests/common/convertall.h"
#include "tests/common/jobstatuses.h"

#include <QFileInfo>

#include <memory>

// A main window over a temporary home whose outside effects are all recorded:
// prompts, ending processes by name, the desktop opener, the power service and
// the warning boxes of the guards.
struct ConvertFixture : FormFixture
{
    QStringList warnings;
    RecordingPower *power = nullptr;
    RecordingNotifier *notifier = nullptr;
    int encoders = 2; // encoders a run keeps busy at once

    explicit ConvertFixture(const QString &appDir = QString::fromLocal8Bit(qgetenv("QEROMUX_APP_DIR")))
        : FormFixture(appDir)
    {
        auto backend = std::make_unique<RecordingPower>();
        power = backend.get();
        guard().setPowerBackend(std::move(backend));
        guard().showWarning = [this](const QString &text) { warnings << text; };
        auto notices = std::make_unique<RecordingNotifier>();
        notifier = notices.get();
        run().setNotifier(std::move(notices));
        run().setEncoderLimit([this] { return encoders; });
    }

    qeromux::BatchRun &run() { return form->batchRun(); }
    qeromux::PowerGuard &guard() { return form->batchRun().guard(); }
    qeromux::JobListModel &jobs() { return form->jobs(); }

    // A row as adding a source makes it.
    int addJob(const QString &source, const QString &destPath, const QString &length, qeromux::JobStatus status = {})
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
        ui(*form).listview->setVisible(true);
        ui(*form).startButton->setEnabled(true);
        return at;
    }
    qeromux::JobStatus status(int row) { return jobs().row(row).status; }
};
