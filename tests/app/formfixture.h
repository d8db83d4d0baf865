#pragma once

#include "app/mainwindow.h"
#include "formcontrols.h"
#include "scriptedprompts.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

// A main window over a temporary home, with every outside effect recorded:
// questions answered from a script, processes "ended" by name only on paper.
struct FormFixture
{
    QTemporaryDir root;
    ScriptedPrompts prompts;
    QStringList killed;
    QList<QUrl> opened;
    bool openSucceeds = true;
    QString appDir;
    std::unique_ptr<qeromux::TForm1> form;

    explicit FormFixture(const QString &appDir = QString::fromLocal8Bit(qgetenv("QEROMUX_APP_DIR")))
        : appDir(appDir)
    {
        QDir().mkpath(home());
        form = makeForm();
    }
    // A new main window over the same home, as at the next start of the program.
    std::unique_ptr<qeromux::TForm1> makeForm()
    {
        qeromux::FormServices services;
        services.prompts = &prompts;
        services.folders = {appDir, home(), QString(), root.filePath(QStringLiteral("cache"))};
        services.killProcessByName = [this](const QString &name) {
            killed << name;
            return false;
        };
        services.openUrl = [this](const QUrl &url) {
            opened << url;
            return openSucceeds;
        };
        return std::make_unique<qeromux::TForm1>(services);
    }
    QString home() const { return root.filePath(QStringLiteral("users/ann")); }
    QString userDir() const { return home() + QStringLiteral("/Documents/QERO/Qeromux"); }
};
