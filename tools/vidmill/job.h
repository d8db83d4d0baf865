#pragma once

#include "tools/vidmill/encoder.h"
#include "tools/vidmill/options.h"
#include "tools/vidmill/sourceinfo.h"
#include "tools/vidmill/sourcereading.h"

#include <QObject>
#include <QProcess>
#include <QTimer>

#include <functional>
#include <memory>

namespace vidmill {

// The program vidmill drives. VIDMILL_FFMPEG names another copy (a path, or a name
// looked up on PATH); empty when the program cannot be found.
struct Tools
{
    QString ffmpeg;
};
Tools findTools();

// Removes files that earlier runs, ended before they could clean up, left beside `output`;
// a complete file one of them could not move into place stays.
void removeStaleTemporaries(const QString &output);

// Where a finished file went: the name it now has, or empty and why it stays where
// it was written.
struct Placement
{
    QString path;
    QString failure;
};

// Moves the finished file `written` to `wanted`, never over an existing file: a
// taken name gives way to the next by the "-1" rule. The file is never removed.
Placement moveIntoPlace(const QString &written, const QString &wanted);

// Makes a child program die with vidmill, however vidmill ends.
void tieToParent(QProcess &process);

// One run: report the source, then probe, convert or take a picture.
class Job : public QObject
{
    Q_OBJECT
public:
    using LineSink = std::function<void(const QString &)>;

    Job(Request request, Tools tools, SourceReader reader, std::unique_ptr<Encoder> encoder, LineSink sink,
        QObject *parent = nullptr);
    ~Job() override;

    void start();
    // Ends the run early (vidmill was asked to stop): the encoder ends, its file goes.
    void stop(const QString &reason);

signals:
    void finished(int exitCode);

private:
    bool checkInput();
    bool takeStreamReport(const std::optional<SourceInfo> &info);
    bool takeDataEnd(const std::optional<double> &end);
    void printReport();
    void startEncoder();
    void readProgress();
    void readDiagnostics();
    void encoderFinished(int exitCode, QProcess::ExitStatus status);
    void fail(const QString &line);
    void keepUnplaced(const QString &reason);
    void succeed();
    void emitProgress();

    Request m_request;
    Tools m_tools;
    SourceReader m_reader;
    std::unique_ptr<Encoder> m_encoder;
    LineSink m_sink;
    SourceInfo m_source;
    QString m_output;
    QString m_temporary;
    QProcess *m_process = nullptr;
    QTimer m_heartbeat;
    QByteArray m_progressBuffer;
    QByteArray m_diagnosticBuffer;
    bool m_done = false;
};

} // namespace vidmill
