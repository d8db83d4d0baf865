#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace qeromux::bench {

// Runs a program to its end and gives its joined output; a failure ends the
// benchmark, since its figures would mean nothing. `seconds` takes the wall time.
inline QByteArray runTool(const QString &program, const QStringList &args, double *seconds = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed:\n%s\n", qPrintable(program), p.readAll().constData());
        std::exit(1);
    }
    if (seconds)
        *seconds = timer.nsecsElapsed() / 1e9;
    return p.readAll();
}

// The wall time of one run of a program, in seconds.
inline double timedRun(const QString &program, const QStringList &args)
{
    double seconds = 0;
    runTool(program, args, &seconds);
    return seconds;
}

// Runs the program once for each argument list, at most `atOnce` of them at a time,
// their output dropped; the wall time of all, in seconds.
inline double runAll(const QString &program, const QList<QStringList> &argumentLists, int atOnce)
{
    QElapsedTimer clock;
    clock.start();
    QList<QProcess *> running;
    qsizetype next = 0;
    while (next < argumentLists.size() || !running.isEmpty()) {
        while (running.size() < atOnce && next < argumentLists.size()) {
            auto *p = new QProcess;
            p->setProcessChannelMode(QProcess::MergedChannels);
            p->start(program, argumentLists.at(next++));
            running << p;
        }
        running.first()->waitForFinished(-1);
        for (qsizetype i = running.size() - 1; i >= 0; --i) {
            if (running.at(i)->state() == QProcess::NotRunning)
                delete running.takeAt(i);
        }
    }
    return clock.nsecsElapsed() / 1e9;
}

// The number after `name` on the command line, else `fallback`, kept within the range.
inline int countOption(const QStringList &arguments, const QString &name, int fallback, int lowest, int highest)
{
    const qsizetype at = arguments.indexOf(name);
    const int value = at >= 0 ? arguments.value(at + 1).toInt() : fallback;
    return std::clamp(value, lowest, highest);
}

// The middle value; 0 for no values.
inline double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

} // namespace qeromux::bench
