#pragma once

#include "app/mainwindow.h"
#include "convert/batchrun.h"
#include "convert/powerguard.h"
#include "tests/app/formcontrols.h"
#include "tests/app/scriptedprompts.h"
#include "tests/convert/recordingpower.h"

#include <QTemporaryDir>

#include <memory>

namespace qeromux::bench {

// A main window over the program folder programDir whose outside effects are
// stand-ins: scripted prompts, a home folder of its own, no process ended by name,
// an opener that opens nothing, and a power backend that only records.
struct StandInForm
{
    explicit StandInForm(const QString &programDir)
    {
        FormServices services;
        services.prompts = &prompts;
        services.folders = {programDir, home.path(), QString(), home.filePath(QStringLiteral("cache"))};
        services.killProcessByName = [](const QString &) { return false; };
        services.openUrl = [](const QUrl &) { return true; };
        form = std::make_unique<TForm1>(services);
        form->batchRun().guard().setPowerBackend(std::make_unique<RecordingPower>());
        form->batchRun().guard().showWarning = [](const QString &) {};
    }

    ScriptedPrompts prompts;
    QTemporaryDir home;
    std::unique_ptr<TForm1> form;
};

} // namespace qeromux::bench
