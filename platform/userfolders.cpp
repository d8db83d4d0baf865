/*
 * Settles the per-user folder chain at start and turns it into a UserPaths. A base folder is
 * chosen first, then a fixed table of steps is walked below it; base advances only to a folder
 * that exists or could be made, so a later step always lands in the last usable one. A failed step
 * is reported through the message sink and the walk goes on, while the lack of any base ends it
 * without a result.
 */
#include "platform/userfolders.h"

#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>

namespace qeromux {

namespace {

// mkdir makes a single level, so the parent must already exist. A plain file of that name gives
// false.
bool existsOrMake(const QString &path)
{
    return QFileInfo(path).isDir() || QDir().mkdir(path);
}

// The documents folder below the home folder: the desktop's one when it lies
// inside the home folder, else "Documents".
QString documentsComponent(const QString &home, const QString &documentsDir)
{
    if (!documentsDir.isEmpty()) {
        // With home /home/u, a documents folder /home/u/Docs/ gives "Docs", while /srv/docs gives
        // "../../srv/docs" and falls through to the default.
        const QString relative = QDir(home).relativeFilePath(QDir::cleanPath(documentsDir));
        if (!relative.isEmpty() && relative != QLatin1String(".") && !relative.startsWith(QLatin1String("..")) &&
            !QDir::isAbsolutePath(relative))
            return relative;
    }
    return QStringLiteral("Documents");
}

} // namespace

QString defaultDestinationFolder(const QString &homeDir)
{
    return QDir::cleanPath(homeDir + QStringLiteral("/QERO"));
}

std::optional<UserPaths> deriveUserFolders(const FolderInputs &inputs, const MessageSink &showMessage)
{
    // The user's folder is $HOME itself: the users folder is its parent and the
    // user name its last part, so the two always agree. Without the users folder
    // the program keeps its data under $HOME/QERO.
    const QString home = inputs.homeDir.isEmpty() ? QString() : QDir::cleanPath(inputs.homeDir);
    // For /home/u this gives "u" and the base "/home", so the first step leads back to the home
    // folder. It relies on cleanPath having dropped a trailing slash, which would leave fileName()
    // empty.
    const QString userName = QFileInfo(home).fileName();
    QString base = QFileInfo(home).absolutePath();
    if (home.isEmpty() || !QFileInfo(base).isDir()) {
        const QString fallback = defaultDestinationFolder(home);
        // The test for an empty home comes first because the fallback would then be "/QERO", at
        // the root of the file system.
        if (home.isEmpty() || !existsOrMake(fallback)) {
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
        {userName, QStringLiteral("Can't create directory  /") + userName + QStringLiteral(" !")},
        {documentsComponent(home, inputs.documentsDir), QStringLiteral("Can't create directory /My Documents !")},
        {QStringLiteral("QERO"), QStringLiteral("Can't create directory /QERO !")},
        {QStringLiteral("Qeromux"), QStringLiteral("Can't create directory /PROG-NAME !")},
        {QStringLiteral("profile"), QStringLiteral("Can't create directory /profile !")},
    };
    UserPaths paths;
    for (const Step &step : steps) {
        const QString candidate = platform::joinPath(base, step.component);
        if (existsOrMake(candidate))
            base = candidate;
        else
            showMessage(step.message);
        // The step is recognised by its address, so the loop must take the table's elements by
        // reference. userDir is set even when this step failed, and is then the last folder that
        // worked.
        if (&step == &steps[3])
            paths.userDir = base;
    }
    paths.appDir = inputs.appDir;
    paths.defaultOutputDir = paths.userDir;
    paths.profileDir = base;
    paths.userProfileIniPath = platform::joinPath(base, QStringLiteral("userprofile.ini"));
    paths.destinationIniPath = platform::joinPath(base, QStringLiteral("destination.ini"));
    paths.configIniPath = platform::joinPath(inputs.appDir, QStringLiteral("Config/config.ini"));
    // Unlike the steps above, mkpath also makes missing parents.
    QDir().mkpath(inputs.cacheDir);
    paths.scratchPath = platform::joinPath(inputs.cacheDir, QStringLiteral("inadd.wmv"));
    paths.standInDir = platform::joinPath(inputs.cacheDir, QStringLiteral("names"));
    return paths;
}

} // namespace qeromux
