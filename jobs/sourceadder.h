#pragma once

#include "jobs/joblistmodel.h"
#include "profiles/profileaccess.h"

#include <QLocale>

#include <functional>

namespace qeromux {

// What an add reads from the window at the moment it runs.
struct AddContext
{
    QString appDir;
    QString scratchPath;
    QString profileName; // the profile shown
    int profilePosition = 0;
    int videoQuality = 1;
    int audioQuality = 1;
    ProfileFiles files;
    std::function<QString()> destinationFolder; // the checked destination folder
    QLocale locale = QLocale::system();
    int probeTimeoutMs = 30000;
};

// A file an add could not take, and why.
struct AddFailure
{
    QString file;   // its absolute path
    QString reason; // "is not valid and fails to load."

    friend bool operator==(const AddFailure &, const AddFailure &) = default;
};

// Where an add reports: each file it could not take, and the probe's report for the log.
struct AddReports
{
    std::function<void(const AddFailure &)> failed;
    std::function<void(const QString &)> log;
};

// The one message about the files of an add that could not be taken, in their order:
// a file alone gets the usual sentence, several are listed a line each with its reason.
QString addFailuresText(const QList<AddFailure> &failures);

struct ProbeRun;

// False for a name the prober is not asked about (a folder): it is rejected as it is.
bool needsProbe(const QString &fileName);
// Takes a finished probe of the file: its log, its failure, or its new row and
// record. Returns the new row, or -1 when the file was rejected. A size in the
// report that is not a number throws ConvertError.
int takeProbeRun(const QString &fileName, const ProbeRun &run, const AddContext &context, JobListModel &jobs,
                 const AddReports &reports);

// The record of a newly added, probed source.
TStartRecord newJobRecord(const QString &sourceFull, const QString &durationText, int width, int height,
                          const QString &profileName, const ProfileSettings &settings, const QString &destination);

} // namespace qeromux
