#pragma once

#include "tools/savefile.h"

#include <QCollator>
#include <QString>
#include <QStringList>

#include <optional>

namespace qeromux {

// Folders the user has used: kept sorted by the locale's collation with letter
// case ignored; an entry equal to one already present (case ignored) is not added.
class DestinationHistory
{
public:
    DestinationHistory();

    // False when an equal entry is already there.
    bool add(const QString &folder);
    const QStringList &entries() const { return m_entries; }
    bool contains(const QString &folder) const;

    // Each line of the file is one entry (an empty line an empty entry).
    void load(const QString &path);
    // Writes every entry with CR LF, replacing the file.
    WriteResult save(const QString &path) const;

    // Start-up: creates an empty history file when there is none, loads it and
    // adds the folder shown in the destination box.
    void setUp(const QString &path, const QString &shownFolder);

    // The first entry that begins with typed (ASCII case ignored) and is longer.
    std::optional<QString> completion(const QString &typed) const;

private:
    qsizetype lowerBound(const QString &folder) const;
    QCollator m_collator;
    QStringList m_entries;
};

} // namespace qeromux
