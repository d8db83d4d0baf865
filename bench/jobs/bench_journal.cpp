// Writing the job list's journal after one change, with 200 rows: the time of
// one write (text and atomic save), median and 90th percentile of 200 changes.
// Usage: bench_journal [rows] [folder]   (the folder defaults to a temporary one
// under the home folder, since /tmp may live in memory)
#include "jobs/jobjournal.h"
#include "tests/convert/samplejob.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 200;
    QTemporaryDir dir(argc > 2 ? QString::fromLocal8Bit(argv[2]) + QStringLiteral("/bench-journal-XXXXXX")
                               : QDir::homePath() + QStringLiteral("/.bench-journal-XXXXXX"));
    if (!dir.isValid())
        return 1;

    qeromux::JobListModel jobs;
    for (int i = 0; i < count; ++i) {
        qeromux::JobRow row;
        row.caption = QStringLiteral("holiday clip %1.flv").arg(i);
        row.fileSize = QStringLiteral("12.34 MB");
        row.duration = QStringLiteral("00:04:12");
        row.destination = QStringLiteral("holiday clip %1.mp4").arg(i);
        row.status = qeromux::JobStatus::ready();
        row.record = sampleJob(QStringLiteral("/home/ann/Videos/holidays/2026/holiday clip %1.flv").arg(i),
                               QStringLiteral("/home/ann/QERO/holiday clip %1.mp4").arg(i), row.duration);
        jobs.append(row);
    }
    qeromux::JobJournal journal(jobs);
    journal.keepIn(qeromux::journalPath(dir.path()));

    QList<double> each;
    QList<double> textOnly;
    for (int i = 0; i < count; ++i) {
        jobs.setStatus(i, qeromux::JobStatus::done());
        QElapsedTimer one;
        one.start();
        if (!journal.write())
            return 1;
        each << one.nsecsElapsed() / 1.0e6;
        one.restart();
        const QByteArray text = qeromux::journalText(jobs);
        textOnly << one.nsecsElapsed() / 1.0e6;
    }
    std::sort(each.begin(), each.end());
    std::sort(textOnly.begin(), textOnly.end());
    std::printf("journal of %d rows (%lld bytes) in %s\n", count,
                static_cast<long long>(QFileInfo(journal.path()).size()), qPrintable(dir.path()));
    std::printf("write per change: median %.2f ms, 90th percentile %.2f ms, slowest %.2f ms (aim: under 5 ms)\n",
                each.at(each.size() / 2), each.at(each.size() * 9 / 10), each.last());
    std::printf("of which the text: median %.2f ms\n", textOnly.at(textOnly.size() / 2));
    return 0;
}
