#pragma once

// Job statuses in tests: compared as values, printed as the list shows them.

#include "jobs/jobstatus.h"

#include <QList>
#include <QMetaType>
#include <QtTest>

namespace qeromux {

inline char *toString(const JobStatus &status)
{
    return QTest::toString(status.text());
}

using Statuses = QList<JobStatus>;

} // namespace qeromux

Q_DECLARE_METATYPE(qeromux::JobStatus)
