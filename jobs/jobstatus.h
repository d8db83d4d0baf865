#pragma once

#include <QString>

namespace qeromux {

// Where a job stands. The list shows it as the Status cell's text; everything
// that decides on a job's state compares the value.
class JobStatus
{
public:
    enum class Kind { Ready, Converting, Done, Failed };

    // Added, or set back: converted by the next run.
    JobStatus() = default;
    static JobStatus ready() { return {}; }
    // Its encoder runs. A converting job shows at most 99%, so that no row reads
    // as finished before its encoder has said so.
    static JobStatus converting(int percent) { return JobStatus(Kind::Converting, qBound(0, percent, 99)); }
    // Converted; a run skips it.
    static JobStatus done() { return JobStatus(Kind::Done, 100); }
    // Converted, but not added to the iPod it was meant for; a run skips it too.
    static JobStatus doneNotAdded()
    {
        JobStatus status(Kind::Done, 100);
        status.m_notAdded = true;
        return status;
    }
    // Its encoder reported an error; converted again by the next run.
    static JobStatus failed() { return JobStatus(Kind::Failed, 0); }

    // The Status cell's text: "ready", "NN%", "100%", "100%, not added" or " -  -  -  ".
    QString text() const;
    // Reads a status written as its text (the journal keeps that text). A text
    // that is none of them counts as ready: the job is converted by the next run.
    static JobStatus fromText(const QString &text);

    Kind kind() const { return m_kind; }
    // The percentage of a converting job; 100 for a done one, 0 otherwise.
    int percent() const { return m_percent; }
    bool isDone() const { return m_kind == Kind::Done; }
    bool isNotAdded() const { return m_notAdded; }
    bool isConverting() const { return m_kind == Kind::Converting; }

    bool operator==(const JobStatus &) const = default;

private:
    JobStatus(Kind kind, int percent) : m_kind(kind), m_percent(percent) {}

    Kind m_kind = Kind::Ready;
    int m_percent = 0;
    bool m_notAdded = false;
};

} // namespace qeromux
