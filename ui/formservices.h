#pragma once

#include "ui/prompts.h"
#include "platform/userfolders.h"

#include <QString>
#include <QUrl>

#include <functional>

namespace qeromux {

// What the main window needs from outside; tests replace each piece.
struct FormServices
{
    Prompts *prompts = nullptr;
    FolderInputs folders;
    std::function<bool(const QString &)> killProcessByName;
    std::function<bool(const QUrl &)> openUrl;
};

// Opens a local file or folder with the desktop's program for it. When the
// desktop has none, says so in a plain message naming the path; false then.
bool openLocalPath(const FormServices &services, QWidget *owner, const QString &path);

// The services of the running program: message boxes, the real folders,
// ending processes by name, the desktop's opener.
FormServices programServices(Prompts &prompts);

} // namespace qeromux
