// Claims the single-instance lock under the name given; a later copy asks the
// first to restore. Prints "first" or "second" so the test can tell.
#include "platform/singleinstance.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qeromux::platform::SingleInstance instance(QCoreApplication::arguments().value(1));
    if (!instance.claim()) {
        std::puts(instance.requestRestore() ? "second restore-sent" : "second no-listener");
        return 0;
    }
    std::puts("first");
    std::fflush(stdout);
    return app.exec();
}
