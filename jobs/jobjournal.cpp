/*
 * Keeps the job list on disk as JSON so that it can be brought back after the program ended
 * unexpectedly. Changes in the model start a zero-length timer, so a burst of them ends in one
 * write of the whole list; flush() writes at once whatever is still waiting. Nothing is written
 * before keepIn() gives a path or after discard() takes it away. On the way back, readJournal()
 * accepts a text whole or not at all, salvageJournal() picks the readable rows out of a damaged
 * one, and restoreJobs() decides which rows return and in what state.
 */
#include "jobs/jobjournal.h"

#include "tools/encoderwords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

namespace qeromux {

namespace {

const QString formatName = QStringLiteral("Qeromux job list");
constexpr int formatVersion = 1;

// Lets appendRow() tell at compile time a bounded text of whatever size from the other field
// types.
template<typename T>
struct IsBoundedText : std::false_type
{
};
template<qsizetype N>
struct IsBoundedText<BoundedText<N>> : std::true_type
{
};

// Fields that journals of older copies lack; there they keep the record's own value
// (the zoom modes, the default sound, no subtitles).
constexpr const char *laterFields[] = {"sizeRule", "audioStream", "subtitleStream", "subtitleFile"};

bool isLaterField(const char *name)
{
    // Compares the characters, since equal names may be stored at different addresses.
    return std::any_of(std::begin(laterFields), std::end(laterFields), [name](const char *later) { return qstrcmp(name, later) == 0; });
}

// Every field of the record under its name, for writing and reading alike.
template<typename Record, typename Visit>
void forEachField(Record &r, Visit &&visit)
{
    // These names are the keys in the file. A renamed key makes readRow() refuse journals written
    // before, and a newly added field must also go into laterFields for the same reason. The
    // record type is a template parameter so that one list serves a const record when writing and
    // a changeable one when reading.
    visit("sourcePath", r.sourcePath);
    visit("duration", r.duration);
    visit("startTime", r.startTime);
    visit("selLength", r.selLength);
    visit("profileName", r.profileName);
    visit("outExt", r.outExt);
    visit("srcWidth", r.srcWidth);
    visit("srcHeight", r.srcHeight);
    visit("videoSize", r.videoSize);
    visit("frameRate", r.frameRate);
    visit("videoCodec", r.videoCodec);
    visit("videoBitRate", r.videoBitRate);
    visit("sampleRate", r.sampleRate);
    visit("channels", r.channels);
    visit("audioCodec", r.audioCodec);
    visit("audioBitRate", r.audioBitRate);
    visit("zoomMode", r.zoomMode);
    visit("cropTop", r.cropTop);
    visit("cropLeft", r.cropLeft);
    visit("cropRight", r.cropRight);
    visit("cropBottom", r.cropBottom);
    visit("volume", r.volume);
    visit("destPath", r.destPath);
    visit("sizeRule", r.sizeRule);
    visit("audioStream", r.audioStream);
    visit("subtitleStream", r.subtitleStream);
    visit("subtitleFile", r.subtitleFile);
}

template<typename Row, typename Visit>
void forEachCell(Row &row, Visit &&visit)
{
    visit("caption", row.caption);
    visit("fileSize", row.fileSize);
    visit("duration", row.duration);
    visit("destination", row.destination);
}

// The status is kept as the text the list shows, which every copy of the
// program reads, older ones included.
constexpr const char *statusName = "status";
// The file the row's encoder reported complete; only there when it did.
constexpr const char *writtenName = "written";

// The journal is written at every change, so its text is made by hand: a
// fraction of the cost of building JSON objects first. QJsonDocument reads it.
void appendText(QByteArray &out, const QString &text)
{
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    // Works on UTF-8 bytes; those of characters beyond ASCII pass through unchanged, which JSON
    // allows.
    for (const char c : utf8) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                static const char hex[] = "0123456789abcdef";
                out += "\\u00";
                out += hex[(c >> 4) & 0xf];
                out += hex[c & 0xf];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void appendName(QByteArray &out, const char *name, bool &first)
{
    // The caller holds the flag, one for each object being written. Names go out unescaped, so
    // they must not contain quotes or backslashes.
    if (!first)
        out += ',';
    first = false;
    out += '"';
    out += name;
    out += "\":";
}

void appendRow(QByteArray &out, const JobRow &row)
{
    out += '{';
    bool first = true;
    forEachCell(row, [&](const char *name, const QString &value) {
        appendName(out, name, first);
        appendText(out, value);
    });
    appendName(out, statusName, first);
    appendText(out, row.status.text());
    if (!row.written.isEmpty()) {
        appendName(out, writtenName, first);
        appendText(out, row.written);
    }
    appendName(out, "record", first);
    out += '{';
    // The record is a nested object, so its first name again takes no comma.
    first = true;
    forEachField(row.record, [&](const char *name, const auto &value) {
        using T = std::decay_t<decltype(value)>;
        appendName(out, name, first);
        // Whole numbers are written bare and everything else as quoted text; readRow() insists on
        // the same kinds.
        if constexpr (std::is_same_v<T, qint32>)
            out += QByteArray::number(value);
        else if constexpr (IsBoundedText<T>::value)
            appendText(out, value.text());
        else
            appendText(out, value);
    });
    out += "}}";
}

// Reads one row; false when a field is missing or of the wrong kind.
bool readRow(const QJsonObject &object, JobRow &row)
{
    // Reading goes on after a failure and only the flag remembers it, so a row is partly filled
    // when false is returned and must be thrown away.
    bool ok = true;
    forEachCell(row, [&](const char *name, QString &value) {
        const QJsonValue v = object.value(QLatin1StringView(name));
        ok = ok && v.isString();
        value = v.toString();
    });
    const QJsonValue status = object.value(QLatin1StringView(statusName));
    ok = ok && status.isString();
    row.status = JobStatus::fromText(status.toString());
    const QJsonValue written = object.value(QLatin1StringView(writtenName));
    // May be absent, as appendRow() leaves it out when empty, but must be text when present.
    ok = ok && (written.isUndefined() || written.isString());
    row.written = written.toString();
    // A missing record becomes an empty object, and its first required field then fails the row.
    const QJsonObject record = object.value(QLatin1StringView("record")).toObject();
    forEachField(row.record, [&](const char *name, auto &value) {
        using T = std::decay_t<decltype(value)>;
        const QJsonValue v = record.value(QLatin1StringView(name));
        // Returning before the assignment keeps the field's default. A later field that is present
        // but of the wrong kind still fails the row.
        if (v.isUndefined() && isLaterField(name))
            return;
        if constexpr (std::is_same_v<T, qint32>) {
            // The default for a value that is no number is itself not whole, so it cannot pass the
            // test below. 640 is accepted; 640.5 and 3000000000 are refused.
            const double number = v.toDouble(0.5);
            ok = ok && v.isDouble() && number == std::floor(number) && number >= std::numeric_limits<qint32>::min()
                 && number <= std::numeric_limits<qint32>::max();
            // Converted only after the range check, because casting a double that does not fit
            // into an integer is undefined.
            value = ok ? qint32(number) : 0;
        } else {
            ok = ok && v.isString();
            value = v.toString(); // a bounded field cuts a longer text, as every writer does
        }
    });
    return ok;
}

} // namespace

QString journalPath(const QString &profileDir)
{
    return QDir(profileDir).filePath(QStringLiteral("joblist.journal"));
}

QString oldJournalPath(const QString &path)
{
    return path + QStringLiteral(".old");
}

QString damagedJournalPath(const QString &path)
{
    return path + QStringLiteral(".damaged");
}

QByteArray journalText(const JobListModel &jobs, const QList<qint64> &encoderPids)
{
    QByteArray out;
    // Reserves about a kilobyte a job to spare repeated growing; longer rows still fit, as the
    // array grows when needed.
    out.reserve(1024 + jobs.count() * 1024);
    out += "{\"format\":";
    appendText(out, formatName);
    out += ",\"version\":" + QByteArray::number(formatVersion);
    out += ",\"encoderPids\":[";
    for (qsizetype i = 0; i < encoderPids.size(); ++i)
        out += (i > 0 ? "," : "") + QByteArray::number(encoderPids.at(i));
    out += "]";
    // The line break ends the head, and each job then takes one line of its own. salvageJournal()
    // depends on this layout, though readJournal() does not.
    out += ",\"jobs\":[\n";
    for (int i = 0; i < jobs.count(); ++i) {
        if (i > 0)
            out += ",\n";
        appendRow(out, jobs.row(i));
    }
    out += "\n]}\n";
    return out;
}

QString journalWriteFailedText(const QString &error)
{
    return QStringLiteral("The job list cannot be saved: %1\n\nUntil it can be, the jobs added or changed are lost should "
                          "Qeromux end unexpectedly.")
        .arg(error);
}

JournalRead readJournal(const QByteArray &text)
{
    JournalRead read;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) {
        read.problem = QStringLiteral("damaged (%1 at byte %2)").arg(error.errorString()).arg(error.offset);
        return read;
    }
    // Anything but an object at the top gives an empty object here, so the lookups below stay
    // harmless.
    const QJsonObject top = document.object();
    if (!document.isObject() || top.value(QLatin1StringView("format")).toString() != formatName)
        read.problem = QStringLiteral("not a job list of Qeromux");
    else if (top.value(QLatin1StringView("version")).toInt() != formatVersion)
        read.problem = QStringLiteral("of an unknown version");
    else if (!top.value(QLatin1StringView("jobs")).isArray())
        read.problem = QStringLiteral("damaged (no jobs)");
    // A problem text is the sign of refusal; the first check that fails supplies it.
    if (!read.problem.isEmpty())
        return read;
    const QJsonArray pids = top.value(QLatin1StringView("encoderPids")).toArray();
    for (const QJsonValue &pid : pids) {
        // A value that is no number reads as 0 and is dropped along with zero and negative ones.
        if (pid.toInteger() > 0)
            read.encoderPids << pid.toInteger();
    }
    // A journal of a copy that ran one encoder at a time names it alone.
    if (const qint64 single = top.value(QLatin1StringView("encoderPid")).toInteger(); single > 0)
        read.encoderPids << single;
    const QJsonArray rows = top.value(QLatin1StringView("jobs")).toArray();
    for (const QJsonValue &value : rows) {
        JobRow row;
        // One bad row refuses the whole list, and the rows read so far are cleared so that the
        // caller never gets part of it as if it were complete. The job is counted from 1: after
        // two good rows the message names job 3.
        if (!value.isObject() || !readRow(value.toObject(), row)) {
            read.problem = QStringLiteral("damaged (job %1)").arg(read.rows.size() + 1);
            read.rows.clear();
            return read;
        }
        read.rows.push_back(std::move(row));
    }
    return read;
}

JournalRead salvageJournal(const QByteArray &text)
{
    JournalRead read;
    QList<QByteArray> lines = text.split('\n');
    // The first line holds everything but the jobs: closed, it reads as a journal without any.
    const JournalRead head = readJournal(lines.value(0).trimmed() + "]}");
    // When the head cannot be read, neither format nor version is known, so no row is tried.
    if (!head.problem.isEmpty()) {
        read.problem = head.problem;
        return read;
    }
    read.encoderPids = head.encoderPids;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QByteArray line = lines.at(i).trimmed();
        // The comma between rows belongs to the surrounding array; left on, it would make the line
        // invalid JSON by itself.
        if (line.endsWith(','))
            line.chop(1);
        const QJsonDocument document = QJsonDocument::fromJson(line);
        JobRow row;
        // A line cut short, and the closing line of the file, fail to parse and are passed over
        // without a message.
        if (document.isObject() && readRow(document.object(), row))
            read.rows.push_back(std::move(row));
    }
    return read;
}

RestoredJobs restoreJobs(std::vector<JobRow> rows, const QList<qint64> &encoderPids)
{
    RestoredJobs restored;
    for (JobRow &row : rows) {
        // A job whose source is gone is not restored; its path is handed back for the caller to
        // report.
        if (row.record.sourcePath.isEmpty() || !QFileInfo::exists(row.record.sourcePath)) {
            restored.missingSources << row.record.sourcePath;
            continue;
        }
        // Only rows saved while converting need a decision; other states come back as they were
        // saved.
        if (row.status.isConverting()) {
            // The name asked for proves nothing: a file of someone else may stand there.
            if (!row.written.isEmpty() && QFileInfo(row.written).isFile()) {
                // The encoder had reported this file complete and it is still there, so the
                // conversion is not repeated.
                row.status = JobStatus::done();
            } else {
                row.status = JobStatus::ready();
                row.written.clear();
                const QString output = row.record.destPath;
                // The name of an unfinished output depends on the encoder's process id, and the
                // journal does not say which process worked on which row, so each id is tried.
                // Removing a file that is not there simply fails, and the result is ignored.
                for (const qint64 pid : encoderPids) {
                    if (!output.isEmpty())
                        QFile::remove(encoderwords::unfinishedOutputName(output, pid));
                }
            }
        }
        restored.rows.push_back(std::move(row));
    }
    return restored;
}

JobJournal::JobJournal(JobListModel &jobs, QObject *parent)
    : QObject(parent), m_jobs(jobs)
{
    // With an interval of 0 the timer fires once control is back in the event loop, so removing
    // twenty rows one after another in one handler costs a single write.
    m_pending.setSingleShot(true);
    m_pending.setInterval(0);
    connect(&m_pending, &QTimer::timeout, this, &JobJournal::write);
    connect(&jobs, &QAbstractItemModel::rowsInserted, this, &JobJournal::changed);
    connect(&jobs, &QAbstractItemModel::rowsRemoved, this, &JobJournal::changed);
    connect(&jobs, &QAbstractItemModel::rowsMoved, this, &JobJournal::changed);
    connect(&jobs, &QAbstractItemModel::modelReset, this, &JobJournal::changed);
    connect(&jobs, &QAbstractItemModel::layoutChanged, this, &JobJournal::changed);
    // Goes through a filter of its own, because progress updates arrive here too; the other
    // signals always ask for a write.
    connect(&jobs, &QAbstractItemModel::dataChanged, this, &JobJournal::statusChanged);
    connect(&jobs, &JobListModel::recordChanged, this, &JobJournal::changed);
}

void JobJournal::keepIn(const QString &path)
{
    m_path = path;
    // Writes at once, replacing whatever stands at the path, or removing it when the list is
    // empty. An earlier journal there must therefore be read before this call.
    write();
}

void JobJournal::changed()
{
    if (!m_path.isEmpty())
        m_pending.start();
}

void JobJournal::statusChanged(const QModelIndex &from, const QModelIndex &to, const QList<int> &)
{
    // A running job's percentage moves ten times a second; only its start ("0%")
    // and its end matter to a restore.
    if (from.column() == JobListModel::StatusColumn && to.column() == JobListModel::StatusColumn) {
        bool progressOnly = true;
        // Stops at the first row that is more than progress. A row at 57% alone causes no write,
        // while one at 0% or one just finished does.
        for (int row = from.row(); row <= to.row() && row < m_jobs.count() && progressOnly; ++row) {
            const JobStatus &status = m_jobs.row(row).status;
            progressOnly = status.isConverting() && status.percent() > 0;
        }
        if (progressOnly)
            return;
    }
    changed();
}

void JobJournal::setEncoderProcesses(const QList<qint64> &pids)
{
    // The ids are part of the file, so only a real change is worth a write.
    if (pids == m_encoderPids)
        return;
    m_encoderPids = pids;
    changed();
}

void JobJournal::flush()
{
    // Does nothing when no change is waiting, as the file is then already up to date or its last
    // write has been reported.
    if (m_pending.isActive()) {
        m_pending.stop();
        write();
    }
}

WriteResult JobJournal::write()
{
    // This write covers the waiting change as well, so the timer need not fire for it.
    m_pending.stop();
    // Without a path there is nothing to keep, which counts as success and leaves the failing
    // state alone.
    if (m_path.isEmpty())
        return WriteResult::success();
    WriteResult result = WriteResult::success();
    if (m_jobs.count() == 0) {
        // The file is looked for first, since removing one that does not exist would be reported
        // as a failure.
        if (QFile::exists(m_path) && !QFile::remove(m_path))
            result = WriteResult::failure(QStringLiteral("Cannot remove file \"%1\"").arg(m_path));
    } else {
        result = saveFileAtomically(m_path, journalText(m_jobs, m_encoderPids));
    }
    // Set before telling: a receiver that opens a box lets later writes run meanwhile.
    const bool wasFailing = std::exchange(m_failing, !result);
    // Signals are sent only when the state turns: three failed writes in a row give one
    // writeFailed, and the next good one gives one writeRecovered. The result still tells a direct
    // caller about each write.
    if (!result && !wasFailing)
        emit writeFailed(result.error);
    else if (result && wasFailing)
        emit writeRecovered();
    return result;
}

void JobJournal::discard()
{
    m_pending.stop();
    if (!m_path.isEmpty())
        QFile::remove(m_path);
    // From here on changed() and write() do nothing until keepIn() is called again.
    m_path.clear();
}

} // namespace qeromux
