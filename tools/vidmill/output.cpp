#include "tools/vidmill/output.h"

#include <QByteArray>

#include <array>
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
        data += written;
        left -= written;
    }
}

bool holdsAlarmWord(const QString &text)
{
    static constexpr std::array words{
        "Unknown"_L1, "no such file"_L1, "Incorrect"_L1, "incorrect"_L1, "no file"_L1,
        "Unable"_L1,  "Unsupported"_L1,  "Could not"_L1, "Error"_L1,
    };
    for (const QLatin1StringView word : words) {
        if (text.contains(word))
            return true;
    }
    return false;
}

} // namespace vidmill
