/*
 * Keeps a sorted list of folders without duplicates, stores it as a text file and proposes endings
 * for typed text. One binary search finds both an entry's place and whether it is present, so
 * insertions go through add, which keeps the order the search relies on. The proposal compares
 * letters itself, apart from the collator.
 */
#include "destination/destinationhistory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace qeromux {

DestinationHistory::DestinationHistory()
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

// Gives the index of the first entry that does not sort before folder. That is the list's size
// when there is none, so callers check the range before reading.
qsizetype DestinationHistory::lowerBound(const QString &folder) const
{
    const auto it = std::lower_bound(m_entries.cbegin(), m_entries.cend(), folder,
                                     [this](const QString &a, const QString &b) { return m_collator.compare(a, b) < 0; });
    return it - m_entries.cbegin();
}

bool DestinationHistory::contains(const QString &folder) const
{
    const qsizetype at = lowerBound(folder);
    return at < m_entries.size() && m_collator.compare(m_entries.at(at), folder) == 0;
}

bool DestinationHistory::add(const QString &folder)
{
    const qsizetype at = lowerBound(folder);
    // The spelling that came first stays: with "/Clips" present, "/clips" is refused.
    if (at < m_entries.size() && m_collator.compare(m_entries.at(at), folder) == 0)
        return false;
    m_entries.insert(at, folder);
    return true;
}

void DestinationHistory::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Only the line end closing the last entry goes; one more before it stands for an empty entry.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    // An empty file and one holding a single line end both give an empty text here. The size tells
    // them apart, and only the second has an empty entry.
    if (text.isEmpty() && file.size() == 0)
        return;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines)
        add(line);
}

WriteResult DestinationHistory::save(const QString &path) const
{
    QByteArray text;
    for (const QString &entry : m_entries)
        text += entry.toUtf8() + "\r\n";
    return saveFileAtomically(path, text);
}

void DestinationHistory::setUp(const QString &path, const QString &shownFolder)
{
    // The file is created only where its folder already exists, and NewOnly makes the open fail if
    // the file has appeared since the test.
    if (!QFileInfo::exists(path) && QFileInfo(QFileInfo(path).absolutePath()).isDir()) {
        QFile created(path);
        created.open(QIODevice::NewOnly | QIODevice::ReadWrite);
    }
    load(path);
    add(shownFolder);
}

std::optional<QString> DestinationHistory::completion(const QString &typed) const
{
    if (typed.isEmpty())
        return std::nullopt;
    // Only the letters a to z ignore case, as the folder names were typed.
    const auto asciiFold = [](QChar c) {
        return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ? QChar(c.unicode() + 32) : c;
    };
    for (const QString &entry : m_entries) {
        // An entry must be longer to add anything, which also keeps at(i) below within its length.
        if (entry.size() <= typed.size())
            continue;
        bool fits = true;
        for (qsizetype i = 0; i < typed.size() && fits; ++i)
            fits = asciiFold(entry.at(i)) == asciiFold(typed.at(i));
        if (fits)
            return entry;
    }
    return std::nullopt;
}

} // namespace qeromux
