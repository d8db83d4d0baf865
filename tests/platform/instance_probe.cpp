// Claims the single-instance lock under the name given; a later copy asks the
// first to restore, handing over the files named after the name. Prints "first"
// or "second" so the test can tell; the first prints each hand-over it hears.
#include "platform/singleinstance.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    qeromux::platform::SingleInstance instance(args.value(1));
    const QStringList files = args.mid(2);
    if (!instance.claim()) {
        const bool sent = files.isEmpty() ? instance.requestRestore() : instance.requestOpen(files);
        std::puts(sent ? "second restore-sent" : "second no-listener");
        return 0;
    }
    QObject::connect(&instance, &qeromux::platform::SingleInstance::filesOpened, &app, [](const QStringList &opened) {
        std::printf("opened %s\n", qPrintable(opened.join(QLatin1Char('|'))));
        std::fflush(stdout);
    });
    std::puts("first");
    std::fflush(stdout);
    return app.exec();
}
