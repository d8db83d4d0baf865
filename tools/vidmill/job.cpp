/*
 * Runs one vidmill job from its source file to a placed output or to an error line. Once the
 * source is read and reported, a conversion or snapshot goes to a child ffmpeg, whose standard
 * output feeds progress and whose standard error feeds diagnostics into the same Encoder object.
 * ffmpeg writes under a temporary name beside the output, and encoderFinished gives the file its
 * final name after its checks. m_done closes the job: it is set before finished is emitted, and
 * later signals, timer ticks and stop requests then do nothing. m_temporary names the file that
 * fail and the destructor still have to delete.
 */
#include "tools/vidmill/job.h"

#include "tools/vidmill/borders.h"
#include "tools/vidmill/output.h"
#include "tools/encoderwords.h"
#include "tools/outputnames.h"
#include "tools/sourcelength.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace vidmill {

namespace {

// A name with a slash is checked as a path, a bare one is searched on PATH; an empty result means
// it cannot be run.
QString toolPath(const char *variable, const QString &fallback)
{
    QString name = qEnvironmentVariable(variable);
    if (name.isEmpty())
        name = fallback;
    if (name.contains(u'/')) {
        const QFileInfo info(name);
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(name);
}

QString missingTool(const QString &name)
{
    return u"Error: Unable to run %1: the program was not found (it comes with the ffmpeg "
           "package)"_s.arg(name);
}

QString quoted(const QString &path)
{
    return u"\""_s + QDir::toNativeSeparators(path) + u"\""_s;
}

// Gives the file `from` the name `to` unless a file has it: 0, or the errno why not.
int renameWithoutReplacing(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL and ENOSYS say that the file system or kernel lacks the no-replace flag, so the next
    // method is tried; another errno, EEXIST among them, is the caller's answer.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the no-replace rename: a hard link refuses a taken name too.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return 0;
    }
    if (errno == EEXIST)
        return EEXIST;
    // Nor hard links (FUSE mounts, some network shares): the name is looked at first and
    // a plain rename takes it. Only a file made under it in that moment could be replaced.
    struct stat status;
    // lstat looks at the name itself, so a dangling symbolic link counts as taken too.
    if (::lstat(to.constData(), &status) == 0)
        return EEXIST;
    if (errno != ENOENT)
        return errno;
    return std::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

// A complete output that could not take its name is kept read-only (Job::keepUnplaced).
bool isKeptOutput(const QString &path)
{
    return !QFileInfo(path).permissions().testFlag(QFileDevice::WriteOwner);
}

} // namespace

// Tries the wanted name and then each name withMinusOne derives from the one before. A taken name
// moves the loop on; a different errno ends it at once, since another name in the same folder
// would not cure it.
Placement moveIntoPlace(const QString &written, const QString &wanted)
{
    // Another job, or the user, may have put a file under the wanted name while
    // this one was converting: that file stays, and this one takes the next name.
    const QByteArray from = QFile::encodeName(written);
    const QString ext = qeromux::fileExtension(wanted);
    QString target = wanted;
    for (int tries = 0; tries < 1000; ++tries) {
        const int error = renameWithoutReplacing(from, QFile::encodeName(target));
        if (error == 0)
            return {target, {}};
        if (error != EEXIST)
            return {{}, QString::fromLocal8Bit(std::strerror(error))};
        const QString next = qeromux::withMinusOne(target, ext);
        if (next == target)
            break;
        target = next;
    }
    return {{}, u"every name it could take is taken"_s};
}

Tools findTools()
{
    return {toolPath("VIDMILL_FFMPEG", u"ffmpeg"_s)};
}

// A leftover is removed when the process number in its name yields exactly this output's temporary
// name and no such process runs any more. Temporaries of other outputs and of jobs still running
// stay.
void removeStaleTemporaries(const QString &output)
{
    static const QRegularExpression form(u"^\\.vidmill-([0-9]+)-"_s);
    const QFileInfo info(output);
    QDir dir(info.absolutePath());
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QRegularExpressionMatch m = form.match(name);
        if (!m.hasMatch())
            continue;
        const pid_t pid = pid_t(m.captured(1).toLongLong());
        if (pid <= 0 || pid == ::getpid() || dir.filePath(name) != qeromux::encoderwords::unfinishedOutputName(output, pid))
            continue;
        // Signal 0 sends nothing and just asks whether the process exists. ESRCH means it is gone,
        // while EPERM means it runs under another user, so its file stays.
        if (::kill(pid, 0) == -1 && errno == ESRCH && !isKeptOutput(dir.filePath(name)))
            dir.remove(name);
    }
}

// The modifier runs in the child between fork and exec, so it keeps to plain system calls. The
// parent's number is taken beforehand, because getppid in the child cannot tell the old parent
// from a new one.
void tieToParent(QProcess &process)
{
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] {
        struct sigaction action = {};
        // An ignored signal stays ignored across exec, and vidmill itself ignores SIGPIPE; the
        // child gets the default action back.
        action.sa_handler = SIG_DFL;
        ::sigaction(SIGPIPE, &action, nullptr);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have died before the request took effect.
        if (::getppid() != parent)
            ::_exit(127);
    });
}

Job::Job(Request request, Tools tools, SourceReader reader, std::unique_ptr<Encoder> encoder, LineSink sink,
         QObject *parent)
    : QObject(parent), m_request(std::move(request)), m_tools(std::move(tools)), m_reader(std::move(reader)),
      m_encoder(std::move(encoder)), m_sink(std::move(sink))
{
    m_heartbeat.setInterval(1000);
    connect(&m_heartbeat, &QTimer::timeout, this, &Job::emitProgress);
}

Job::~Job()
{
    // The encoder has to be gone before its file is deleted, or it could still be writing to it;
    // the wait is limited to two seconds.
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(2000);
    }
    if (!m_temporary.isEmpty())
        QFile::remove(m_temporary);
}

// The source is read and reported before the work of a mode begins, and a step that returns false
// has already called fail, hence the bare returns. A probe needs no ffmpeg and runs without it.
void Job::start()
{
    if (m_request.mode != Mode::Probe && m_tools.ffmpeg.isEmpty())
        return fail(missingTool(u"ffmpeg"_s));
    if (!checkInput())
        return;
    const WantsDataEnd wantsDataEnd = [this](const SourceInfo &info) {
        // A probe tells the app the length of the data. A selection that ends inside the
        // stated length may still reach the end of a cut download.
        return m_request.mode == Mode::Probe || (m_request.mode == Mode::Convert && lengthToConvert(m_request, info));
    };
    const SourceReading reading = m_reader(m_request.input, wantsDataEnd);
    if (!reading.failure.isEmpty())
        return fail(u"Error: "_s + reading.failure);
    if (!takeStreamReport(reading.info))
        return;
    if (wantsDataEnd(m_source) && !takeDataEnd(reading.dataEnd))
        return;
    printReport();
    // Worked out after takeDataEnd, because that may have shortened the source. With a stated 100
    // s and data found to be cut short at 40.5 s, a selection from 0 to 40 s now reaches the last
    // whole second, so its length becomes empty and the conversion runs to the real end.
    if (m_request.mode == Mode::Convert)
        m_request.lengthMs = lengthToConvert(m_request, m_source);
    if (m_request.mode == Mode::Convert || m_request.mode == Mode::Snapshot)
        return startEncoder();
    if (m_request.mode == Mode::Borders) {
        auto *detection = new BorderDetection(m_tools.ffmpeg, fileUrl(m_request.input), m_source, m_sink, this);
        connect(detection, &BorderDetection::finished, this, [this](int exitCode) {
            if (m_done)
                return;
            m_done = true;
            emit finished(exitCode);
        });
        detection->start();
        return;
    }
    m_done = true;
    emit finished(0);
}

bool Job::checkInput()
{
    const QFileInfo input(m_request.input);
    if (!input.exists()) {
        fail(u"Error: %1: no such file or directory"_s.arg(quoted(input.absoluteFilePath())));
        return false;
    }
    if (input.isDir()) {
        fail(u"Error: Unable to read %1: it is a folder"_s.arg(quoted(input.absoluteFilePath())));
        return false;
    }
    if (!input.isReadable()) {
        fail(u"Error: Unable to read %1: permission denied"_s.arg(quoted(input.absoluteFilePath())));
        return false;
    }
    return true;
}

bool Job::takeStreamReport(const std::optional<SourceInfo> &info)
{
    if (!info) {
        fail(u"Error: Unknown or Unsupported file format: %1"_s.arg(
            quoted(QFileInfo(m_request.input).absoluteFilePath())));
        return false;
    }
    m_source = *info;
    if (const QString rejection = rejectionFor(m_source); !rejection.isEmpty()) {
        fail(rejection);
        return false;
    }
    return true;
}

bool Job::takeDataEnd(const std::optional<double> &end)
{
    // A cut download keeps the length its header states; the last packet tells the truth.
    // An end a day or more in is a broken time stamp, as good as none.
    if (!end || !qeromux::sourcelength::isRealTime(*end)) {
        fail(u"Error: Incorrect file: no video or audio data can be read from %1"_s.arg(
            quoted(QFileInfo(m_request.input).absoluteFilePath())));
        return false;
    }
    // The stated length is replaced when isCutShort finds that the data ends too early for it;
    // otherwise it stays, even if the last packet ends at a slightly different time.
    if (isCutShort(m_source.durationSeconds, *end)) {
        if (*end < 0.1) {
            fail(u"Error: Incorrect file: it is cut short before its first picture"_s);
            return false;
        }
        m_source.durationSeconds = *end;
    }
    return true;
}

void Job::printReport()
{
    // The side files are looked for on every run: they come and go without the source changing.
    const QStringList lines = reportLines(m_source) + trackLines(m_source, subtitleFilesBeside(m_request.input));
    for (const QString &line : lines) {
        if (!holdsAlarmWord(line))
            m_sink(line);
    }
}

void Job::startEncoder()
{
    const QFileInfo output(m_request.output);
    m_output = output.absoluteFilePath();
    if (!output.absoluteDir().exists())
        return fail(u"Error: Unable to write %1: its folder does not exist"_s.arg(quoted(m_output)));
    if (output.isDir())
        return fail(u"Error: Unable to write %1: it is a folder"_s.arg(quoted(m_output)));
    // Canonical paths resolve symbolic links, so an output that is a link to the source is caught
    // as well. A file that does not exist has an empty canonical path, hence the exists check
    // first.
    if (output.exists()
        && output.canonicalFilePath() == QFileInfo(m_request.input).canonicalFilePath()) {
        return fail(u"Error: Unable to write the output over its own source %1"_s.arg(quoted(m_output)));
    }

    removeStaleTemporaries(m_output);
    m_temporary = qeromux::encoderwords::unfinishedOutputName(m_output, ::getpid());
    const EncoderArguments args = m_request.mode == Mode::Snapshot
        ? m_encoder->snapshotArguments(m_request, m_source, m_temporary)
        : m_encoder->conversionArguments(m_request, m_source, m_temporary);
    if (!args.error.isEmpty())
        return fail(args.error);

    m_process = new QProcess(this);
    // ffmpeg reads key presses from standard input, so it gets the null device and cannot take a
    // stray byte for a command.
    m_process->setStandardInputFile(QProcess::nullDevice());
    tieToParent(*m_process);
    connect(m_process, &QProcess::readyReadStandardOutput, this, &Job::readProgress);
    connect(m_process, &QProcess::readyReadStandardError, this, &Job::readDiagnostics);
    connect(m_process, &QProcess::finished, this, &Job::encoderFinished);
    // QProcess emits no finished signal for a program that did not start, so this error has to end
    // the job. A crash does emit finished and is left to encoderFinished.
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            fail(missingTool(u"ffmpeg"_s));
    });
    m_process->start(m_tools.ffmpeg, args.arguments, QIODevice::ReadOnly);
    if (m_request.mode == Mode::Convert) {
        emitProgress();
        m_heartbeat.start();
    }
}

void Job::emitProgress()
{
    if (m_done || m_request.mode != Mode::Convert)
        return;
    m_sink(progressLine(m_encoder->progress()));
    m_heartbeat.start(); // the next one a second from now, unless ffmpeg reports first
}

void Job::readProgress()
{
    // A read can end in the middle of a line. The rest waits in the buffer for the next read, and
    // decoding whole lines keeps a multi-byte UTF-8 character in one piece.
    m_progressBuffer += m_process->readAllStandardOutput();
    qsizetype newline;
    while ((newline = m_progressBuffer.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_progressBuffer.left(newline));
        m_progressBuffer.remove(0, newline + 1);
        if (m_encoder->takeProgressLine(line))
            emitProgress();
    }
}

void Job::readDiagnostics()
{
    m_diagnosticBuffer += m_process->readAllStandardError();
    qsizetype newline;
    while ((newline = m_diagnosticBuffer.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_diagnosticBuffer.left(newline)).trimmed();
        m_diagnosticBuffer.remove(0, newline + 1);
        m_encoder->takeDiagnosticLine(line);
    }
}

void Job::encoderFinished(int exitCode, QProcess::ExitStatus status)
{
    // fail sets m_done before it kills ffmpeg, and the wait there can deliver this signal; the
    // check stops a second ending.
    if (m_done)
        return;
    m_heartbeat.stop();
    // What ffmpeg wrote last may still sit in the pipes, and the steps below depend on it: the
    // reason, the frame count and the summary. The final diagnostic line may lack its newline, so
    // the remainder is passed on too.
    readProgress();
    readDiagnostics();
    if (!m_diagnosticBuffer.isEmpty()) {
        m_encoder->takeDiagnosticLine(QString::fromUtf8(m_diagnosticBuffer).trimmed());
        m_diagnosticBuffer.clear();
    }

    const QString reason = m_encoder->failureReason();
    if (status != QProcess::NormalExit)
        return fail(u"Error: the encoder ffmpeg was ended before it finished"_s);
    if (exitCode != 0) {
        return fail(u"Error: ffmpeg failed (exit status %1)%2"_s.arg(exitCode).arg(
            reason.isEmpty() ? QString() : u": "_s + reason));
    }
    const QFileInfo written(m_temporary);
    if (!written.exists() || written.size() == 0) {
        return fail(m_request.mode == Mode::Snapshot
                        ? u"Error: Unable to take a picture at that second"_s
                        : u"Error: no file was written%1"_s.arg(reason.isEmpty() ? QString()
                                                                                 : u": "_s + reason));
    }
    const Progress done = m_encoder->progress();
    // Both must be zero: a conversion without pictures counts no frames but still has time
    // written.
    if (m_request.mode == Mode::Convert && done.frame == 0 && done.outTimeUs == 0)
        return fail(u"Error: nothing was converted: the selection lies past the end of the source"_s);

    if (m_request.mode == Mode::Snapshot) {
        // A picture is taken at the name the app chose, as often as asked.
        if (std::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_output).constData()) != 0)
            return fail(u"Error: Unable to move the finished file to %1"_s.arg(quoted(m_output)));
    } else {
        const Placement placed = moveIntoPlace(m_temporary, m_output);
        if (placed.path.isEmpty())
            return keepUnplaced(placed.failure);
        m_output = placed.path;
        m_sink(qeromux::encoderwords::writtenLine(m_output));
    }
    m_temporary.clear();
    succeed();
}

void Job::keepUnplaced(const QString &reason)
{
    // The encode is complete: it stays under the name it was written at, and without
    // write permission, which tells a later run that it is no leftover to clear away.
    const QString kept = m_temporary;
    // Cleared before fail, which would otherwise delete the complete encode.
    m_temporary.clear();
    QFile::setPermissions(kept, QFile::permissions(kept)
                                    & ~(QFileDevice::WriteOwner | QFileDevice::WriteUser | QFileDevice::WriteGroup
                                        | QFileDevice::WriteOther));
    fail(u"Error: Unable to move the finished file to %1 (%2); %3%4"_s.arg(
        quoted(m_output), reason, qeromux::encoderwords::keptWord, qeromux::encoderwords::encodedPath(kept)));
}

void Job::succeed()
{
    m_done = true;
    if (m_request.mode == Mode::Convert) {
        QString summary = m_encoder->summaryLine();
        if (summary.isEmpty()) {
            // When ffmpeg gave no summary, the finished file's size takes the place of the video
            // figure: 5242880 bytes give video:5120kB.
            summary = u"video:%1kB audio:0kB subtitle:0kB other streams:0kB global headers:0kB "
                      "muxing overhead: unknown"_s.arg(QFileInfo(m_output).size() / 1024);
        }
        m_sink(summary);
    }
    emit finished(0);
}

void Job::stop(const QString &reason)
{
    if (m_done)
        return;
    fail(u"Error: "_s + reason);
}

void Job::fail(const QString &line)
{
    if (m_done)
        return;
    // Set first, since the wait below can run encoderFinished. Then the encoder ends, its file
    // goes, and the error line is out before finished reports exit code 1.
    m_done = true;
    m_heartbeat.stop();
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(2000);
    }
    if (!m_temporary.isEmpty()) {
        QFile::remove(m_temporary);
        m_temporary.clear();
    }
    m_sink(line);
    emit finished(1);
}

} // namespace vidmill
