/*
 * Derives the user's folders from the home folder, creating them on the way, and returns them with
 * the paths of the files kept there. It goes down one level per step, and a level that can't be
 * made is reported and left out, not treated as the end. Nothing is returned only when there is no
 * folder to start from.
 */
#include "app/userfolders.h"

#include <QDir>
#include <QFileInfo>

namespace qeromux {

namespace {

bool existsOrMake(const QString &path)
{
    // mkdir makes one level only, so the parent must already exist.
    return QFileInfo(path).isDir() || QDir().mkdir(path);
}

} // namespace

QString defaultDestinationFolder(const QString &homeDir)
{
    return QDir::cleanPath(homeDir + QStringLiteral("/QERO"));
}

std::optional<UserPaths> deriveUserFolders(const FolderInputs &inputs, const MessageSink &showMessage)
{
    // The users folder is the parent of $HOME; without it the program keeps its
    // data under $HOME/QERO.
    QString base = QFileInfo(inputs.homeDir).absolutePath();
    if (inputs.homeDir.isEmpty() || !QFileInfo(base).isDir()) {
        const QString fallback = defaultDestinationFolder(inputs.homeDir);
        if (inputs.homeDir.isEmpty() || !existsOrMake(fallback)) {
            showMessage(QStringLiteral("User path is not valid!\r\n\r\nProgram terminate!"));
            return std::nullopt;
        }
        base = fallback;
    }

    struct Step
    {
        QString component;
        QString message;
    };
    const Step steps[] = {
        {inputs.userName, QStringLiteral("Can't create directory  /") + inputs.userName + QStringLiteral(" !")},
        {QStringLiteral("Documents"), QStringLiteral("Can't create directory /My Documents !")},
        {QStringLiteral("QERO"), QStringLiteral("Can't create directory /QERO !")},
        {QStringLiteral("Qeromux"), QStringLiteral("Can't create directory /PROG-NAME !")},
        {QStringLiteral("profile"), QStringLiteral("Can't create directory /profile !")},
    };
    UserPaths paths;
    // For home "/home/ann" and user "ann" the base goes from /home to /home/ann,
    // /home/ann/Documents and on down to the profile folder. If Documents fails, the base stays
    // and the next level is tried as /home/ann/QERO.
    for (const Step &step : steps) {
        const QString candidate = base + QLatin1Char('/') + step.component;
        if (existsOrMake(candidate))
            base = candidate;
        else
            showMessage(step.message);
        // The user folder is the base after the fourth step, one level above profile; inserting or
        // moving a step means changing this index.
        if (&step == &steps[3])
            paths.userDir = base;
    }
    paths.appDir = inputs.appDir;
    paths.defaultOutputDir = paths.userDir;
    paths.profileDir = base;
    paths.userProfileIniPath = base + QStringLiteral("/userprofile.ini");
    paths.destinationIniPath = base + QStringLiteral("/destination.ini");
    paths.configIniPath = inputs.appDir + QStringLiteral("/Config/config.ini");
    QDir().mkpath(inputs.cacheDir);
    paths.scratchPath = inputs.cacheDir + QStringLiteral("/inadd.wmv");
    return paths;
}

} // namespace qeromux
