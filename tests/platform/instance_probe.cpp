// Claims the single-instance lock under the name given; a later copy asks the
// first to restore, handing over the files named after the name. Prints "first",
// or "second" and the answer it had, so the test can tell; the first prints each
// request it takes and ends when its standard input closes, as a copy that is
// closed does (its socket goes with it).
#include "platform/singleinstance.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QStringList>

#include <cstdio>
#include <unistd.h>

using qeromux::platform::HandOver;
using qeromux::platform::SingleInstance;

namespace {
const char *answerWord(HandOver answer)
{
    switch (answer) {
    case HandOver::Taken:
        return "taken";
    case HandOver::NoListener:
        return "no-listener";
    case HandOver::NoAnswer:
        return "no-answer";
    case HandOver::Busy:
        return "busy";
    case HandOver::Refused:
        return "refused";
    }
    return "?";
}

void say(const QByteArray &line)
{
    std::puts(line.constData());
    std::fflush(stdout);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    SingleInstance instance(args.value(1));
    const QStringList files = args.mid(2);
    if (!instance.claim()) {
        const HandOver answer = files.isEmpty() ? instance.requestRestore() : instance.requestOpen(files);
        say(QByteArray("second ") + answerWord(answer));
        return 0;
    }
    QObject::connect(&instance, &SingleInstance::restoreRequested, &app, [] { say("restored"); });
    QObject::connect(&instance, &SingleInstance::filesOpened, &app,
                     [](const QStringList &opened) { say("opened " + opened.join(QLatin1Char('|')).toUtf8()); });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&input] {
        char byte = 0;
        if (::read(STDIN_FILENO, &byte, 1) <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
        }
    });
    say("first");
    return app.exec();
}
