/*
 * Parses INI text into a list of lines, looks values up in it and changes single entries. Nothing
 * is indexed: each lookup scans the lines again and classifies them with headerName and keyLine,
 * so the line list is the only copy of the content and an edit is seen at once by the next lookup.
 * Reading goes from bytes through fromBytes to find or value. Writing loads the file, edits the
 * lines with setValue and saves the result of toBytes, which puts back a byte order mark if one
 * was read.
 */
#include "profiles/inifile.h"

#include <QFile>
#include <QStringDecoder>

namespace qeromux {

namespace {

const QByteArray utf8ByteOrderMark("\xEF\xBB\xBF");

// The name of a section header line ("[name]"), or nothing for other lines.
// The name runs to the last "]" so that names holding brackets survive.
std::optional<QString> headerName(const QString &line)
{
    const QString text = line.trimmed();
    if (!text.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype close = text.lastIndexOf(QLatin1Char(']'));
    // "[a]b] x" gives "a]b", as text after the last bracket is dropped. A header with no closing
    // bracket still counts, its name being the rest of the line; "[]" is a header with an empty
    // name.
    const QString name = close > 0 ? text.mid(1, close - 1) : text.mid(1);
    return name.trimmed();
}

struct KeyLine
{
    QString key;
    QString value;
};

// A "key=value" line; comments, blank lines and headers are no keys.
std::optional<KeyLine> keyLine(const QString &line)
{
    const QString text = line.trimmed();
    if (text.isEmpty() || text.startsWith(QLatin1Char('[')) || text.startsWith(QLatin1Char(';')))
        return std::nullopt;
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    // Covers both a line without "=" (-1) and one that starts with it (0).
    if (equals <= 0)
        return std::nullopt;
    const QString key = text.left(equals).trimmed();
    if (key.isEmpty())
        return std::nullopt;
    // Only the first "=" separates, so "a=b=c" is key "a" with value "b=c".
    return KeyLine{key, text.mid(equals + 1).trimmed()};
}

// Expects both names already trimmed, as headerName, keyLine and the callers do.
bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Room counts UTF-16 units, not characters as seen. With room 3, two letters followed by an emoji
// (4 units) would end in the first half of its surrogate pair, so only the two letters are
// returned.
QString cutToRoom(const QString &text, int room)
{
    if (room < 0)
        room = 0;
    if (text.size() <= room)
        return text;
    qsizetype length = room;
    if (length > 0 && text.at(length - 1).isHighSurrogate())
        --length; // never leave half a character behind
    return text.left(length);
}

bool holdsLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

} // namespace

IniDocument IniDocument::fromBytes(const QByteArray &data)
{
    IniDocument document;
    QByteArrayView bytes(data);
    if (bytes.startsWith(utf8ByteOrderMark)) {
        document.m_byteOrderMark = true;
        bytes = bytes.sliced(utf8ByteOrderMark.size());
    }
    if (bytes.isEmpty())
        return document;
    // One byte order mark is the file's; a second one is text and must stay.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString text = decoder(bytes);
    qsizetype start = 0;
    // A final line break ends the last line rather than starting an empty one: "a\n" gives one
    // line, "a\n\n" gives two.
    while (start < text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        const bool lastLine = end < 0;
        if (lastLine)
            end = text.size();
        QString line = text.mid(start, end - start);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        document.m_lines.append(line);
        start = end + 1;
    }
    return document;
}

QByteArray IniDocument::toBytes() const
{
    QByteArray out;
    if (m_byteOrderMark)
        out.append(utf8ByteOrderMark);
    for (const QString &line : m_lines) {
        out.append(line.toUtf8());
        out.append("\r\n");
    }
    return out;
}

qsizetype IniDocument::sectionStart(const QString &section) const
{
    const QString wanted = section.trimmed();
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const auto name = headerName(m_lines.at(i));
        if (name && sameName(*name, wanted))
            return i;
    }
    return -1;
}

// Any header ends the section, even one that repeats the same name, so the result is the next
// header's index or the line count.
qsizetype IniDocument::sectionEnd(qsizetype header) const
{
    qsizetype i = header + 1;
    while (i < m_lines.size() && !headerName(m_lines.at(i)))
        ++i;
    return i;
}

std::optional<QString> IniDocument::find(const QString &section, const QString &key) const
{
    const qsizetype header = sectionStart(section);
    if (header < 0)
        return std::nullopt;
    const QString wanted = key.trimmed();
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const auto entry = keyLine(m_lines.at(i));
        if (entry && sameName(entry->key, wanted))
            return entry->value;
    }
    return std::nullopt;
}

QString IniDocument::value(const QString &section, const QString &key, const QString &defaultValue,
                           int room) const
{
    // A key stored with nothing after "=" counts as found and gives an empty text, not the
    // default.
    if (const auto stored = find(section, key))
        return cutToRoom(*stored, room);
    QString fallback = defaultValue;
    // Only spaces at the end go; leading blanks and tabs of the default stay, unlike in stored
    // values, which are trimmed on both sides.
    while (fallback.endsWith(QLatin1Char(' ')))
        fallback.chop(1);
    return cutToRoom(fallback, room);
}

QStringList IniDocument::sectionNames() const
{
    QStringList names;
    for (const QString &line : m_lines) {
        if (const auto name = headerName(line))
            names.append(*name);
    }
    return names;
}

WriteResult IniDocument::setValue(const QString &section, const QString &key, const QString &value)
{
    const QString sectionName = section.trimmed();
    const QString keyName = key.trimmed();
    // All checks come before the first change to the lines, which is what leaves the document
    // untouched on failure.
    if (sectionName.isEmpty() || holdsLineBreak(sectionName))
        return WriteResult::failure(QStringLiteral("Invalid section name \"%1\"").arg(section));
    // Such names would not read back as this key: "=" would split the name early, "[" would make
    // the line a header and ";" a comment.
    if (keyName.isEmpty() || holdsLineBreak(keyName) || keyName.contains(QLatin1Char('='))
        || keyName.startsWith(QLatin1Char('[')) || keyName.startsWith(QLatin1Char(';')))
        return WriteResult::failure(QStringLiteral("Invalid key name \"%1\"").arg(key));
    if (holdsLineBreak(value))
        return WriteResult::failure(QStringLiteral("Invalid value for key \"%1\": it holds a line break").arg(key));

    const qsizetype header = sectionStart(sectionName);
    if (header < 0) {
        if (!m_lines.isEmpty() && !m_lines.constLast().trimmed().isEmpty())
            m_lines.append(QString());
        m_lines.append(QLatin1Char('[') + sectionName + QLatin1Char(']'));
        m_lines.append(keyName + QLatin1Char('=') + value);
        return WriteResult::success();
    }
    const qsizetype end = sectionEnd(header);
    // Starts at the header so that a section without content gets its key directly below it. With
    // the header at 0, a key at 1, a blank at 2 and the next header at 3, the new key goes in at 2
    // and the blank still separates the sections. Comment lines count as filled.
    qsizetype lastFilled = header;
    for (qsizetype i = header + 1; i < end; ++i) {
        const QString &line = m_lines.at(i);
        const auto entry = keyLine(line);
        if (entry && sameName(entry->key, keyName)) {
            // Keep the key as the file spells it; only the value changes.
            m_lines[i] = entry->key + QLatin1Char('=') + value;
            return WriteResult::success();
        }
        if (!line.trimmed().isEmpty())
            lastFilled = i;
    }
    m_lines.insert(lastFilled + 1, keyName + QLatin1Char('=') + value);
    return WriteResult::success();
}

IniDocument IniDocument::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return IniDocument();
    return fromBytes(file.readAll());
}

QString readIniString(const QString &path, const QString &section, const QString &key,
                      const QString &defaultValue, int room)
{
    return IniDocument::load(path).value(section, key, defaultValue, room);
}

QStringList readIniSectionNames(const QString &path)
{
    return IniDocument::load(path).sectionNames();
}

WriteResult writeIniString(const QString &path, const QString &section, const QString &key,
                           const QString &value)
{
    QFile existing(path);
    IniDocument document;
    if (existing.exists()) {
        // An existing file that cannot be read must stop the write. Going through load would give
        // an empty document, and saving that would replace the whole file with the one new key.
        if (!existing.open(QIODevice::ReadOnly))
            return WriteResult::failure(QStringLiteral("Cannot read file \"%1\": %2").arg(path, existing.errorString()));
        document = IniDocument::fromBytes(existing.readAll());
        existing.close();
    }
    if (WriteResult result = document.setValue(section, key, value); !result)
        return result;
    return saveFileAtomically(path, document.toBytes());
}

} // namespace qeromux
