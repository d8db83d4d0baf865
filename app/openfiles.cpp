/*
 * Turns command line arguments into clean absolute paths, and passes such a list to an already
 * running copy, translating its answer into an exit code.
 */
#include "app/openfiles.h"

#include "platform/heldnames.h"
#include "platform/singleinstance.h"

#include <QDir>
#include <QUrl>

#include <cstdio>

namespace qeromux {

QStringList sourceFilesFromArguments(const QStringList &arguments, const QString &startFolder)
{
    QStringList files;
    const QDir start(startFolder);
    for (const QString &argument : arguments) {
        // An empty argument would otherwise resolve to the start folder itself.
        if (argument.isEmpty())
            continue;
        if (argument.startsWith(QLatin1String("file:"))) {
            // Only a file of this machine: a URL naming another host is left out.
            const QUrl url(argument);
            if (url.isLocalFile() && (url.host().isEmpty() || url.host() == QLatin1String("localhost"))) {
                // The URL keeps the name's bytes even where they are no UTF-8.
                const QString held = platform::heldPath(platform::localFileBytes(url), platform::standInFolder());
                // The held name comes first; the URL's decoded path serves when none is returned.
                files << QDir::cleanPath(held.isEmpty() ? url.toLocalFile() : held);
            }
            // A URL that was turned down must not fall through and be read as a relative path.
            continue;
        }
        // From "/home/u/in", "../b.avi" becomes "/home/u/b.avi"; an absolute argument ignores the
        // start folder.
        files << QDir::cleanPath(start.absoluteFilePath(argument));
    }
    return files;
}

int handOverToRunningCopy(const platform::SingleInstance &instance, const QStringList &files)
{
    if (files.isEmpty()) {
        instance.requestRestore();
        return 0;
    }
    const char *why = nullptr;
    // Taken returns at once; the other cases just pick the reason, so they share the message and
    // exit code 1 below.
    switch (instance.requestOpen(files)) {
    case platform::HandOver::Taken:
        return 0;
    case platform::HandOver::NoListener:
        why = "no running copy listens";
        break;
    case platform::HandOver::NoAnswer:
        why = "the running copy did not answer";
        break;
    case platform::HandOver::Busy:
        why = "the running copy is busy";
        break;
    case platform::HandOver::Refused:
        why = "the running copy refused the request";
        break;
    }
    std::fprintf(stderr, "qeromux: %s; the files were not added\n", why);
    return 1;
}

} // namespace qeromux
