/*
 * Writes the data to a temporary file that takes the target's place only on commit, so each
 * failure before that leaves the old content as it was.
 */
#include "tools/savefile.h"

#include <QSaveFile>

namespace qeromux {

WriteResult saveFileAtomically(const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return WriteResult::failure(QStringLiteral("Cannot create file \"%1\": %2").arg(path, file.errorString()));
    if (file.write(data) != data.size()) {
        // Read before cancelWriting, which sets an error text of its own.
        const QString reason = file.errorString();
        file.cancelWriting();
        return WriteResult::failure(QStringLiteral("Cannot write file \"%1\": %2").arg(path, reason));
    }
    if (!file.commit())
        return WriteResult::failure(QStringLiteral("Cannot write file \"%1\": %2").arg(path, file.errorString()));
    return WriteResult::success();
}

} // namespace qeromux
