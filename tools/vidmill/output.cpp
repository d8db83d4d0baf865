/*
 * Writes text lines straight to standard output, past any stream buffer, and tells whether a text
 * holds one of the alarm words.
 */
#include "tools/vidmill/output.h"

#include "tools/encoderwords.h"

#include <QByteArray>

#include <cerrno>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace vidmill {

void writeLine(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return; // nobody reads any more: the work goes on regardless
        }
        // A pipe may take only part of the bytes; the loop goes on from the first one not yet
        // written.
        data += written;
        left -= written;
    }
}

bool holdsAlarmWord(const QString &text)
{
    return qeromux::encoderwords::containsAny(text, qeromux::encoderwords::alarmWords);
}

} // namespace vidmill
