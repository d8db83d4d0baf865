#pragma once

#include "tools/savefile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace qeromux {

// Room of the text buffers the profile code reads values into.
inline constexpr int iniRoomShort = 99;
inline constexpr int iniRoomLong = 254;

// An INI text in the private-profile format, kept line by line so that a write
// changes one line and leaves every other one as it was.
// Section and key names match without regard to case; the first matching section
// is the one that counts, and within it the first matching key; values are trimmed.
class IniDocument
{
public:
    IniDocument() = default;
    static IniDocument fromBytes(const QByteArray &data);
    static IniDocument load(const QString &path); // a missing or unreadable file reads as empty
    QByteArray toBytes() const; // UTF-8, every line ended by CR LF

    std::optional<QString> find(const QString &section, const QString &key) const;
    // The stored value, or defaultValue (trailing blanks removed); either cut to room characters.
    QString value(const QString &section, const QString &key, const QString &defaultValue,
                  int room = iniRoomShort) const;
    QStringList sectionNames() const; // in file order, duplicates included

    // Updates the key where it stands, else appends it after the last non-blank line
    // of its section, else appends the section at the end. Fails (and changes nothing)
    // for names or values that cannot be stored on one line.
    WriteResult setValue(const QString &section, const QString &key, const QString &value);

    const QStringList &lines() const { return m_lines; }

private:
    qsizetype sectionStart(const QString &section) const; // index of the header line, or -1
    qsizetype sectionEnd(qsizetype header) const;          // one past its last line

    QStringList m_lines;
    bool m_byteOrderMark = false;
};

// Reads one value: a missing file, section or key gives defaultValue. At most room
// characters are returned, as a fixed-size buffer of room + 1 would hold them.
QString readIniString(const QString &path, const QString &section, const QString &key,
                      const QString &defaultValue, int room = iniRoomShort);

// The section names of the file in file order; empty for a missing file.
QStringList readIniSectionNames(const QString &path);

// Writes one value in place (see IniDocument::setValue) and saves the file atomically.
// A missing file is created; its folder is not.
WriteResult writeIniString(const QString &path, const QString &section, const QString &key,
                           const QString &value);

} // namespace qeromux
