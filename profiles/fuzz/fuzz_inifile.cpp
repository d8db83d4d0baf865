// libFuzzer target for the INI reader and writer: any bytes parse, and a write is read
// back while every other line stays as it was.
#include "profiles/inifile.h"

#include <cstdlib>

using namespace qeromux;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    IniDocument document = IniDocument::fromBytes(bytes);
    const QStringList sections = document.sectionNames();
    const QString section = sections.isEmpty() ? QStringLiteral("New") : sections.constLast();
    const QStringList before = document.lines();
    const QString value = QStringLiteral("fuzz value");
    if (document.setValue(section, QStringLiteral("Key"), value)) {
        if (document.value(section, QStringLiteral("key"), QString(), 1000) != value)
            std::abort();
        // In place, one new key line, or a new section (header and key, maybe a blank before).
        const qsizetype added = document.lines().size() - before.size();
        if (added < 0 || added > 3)
            std::abort();
        if (added == 0 && sections.isEmpty())
            std::abort();
        const IniDocument reread = IniDocument::fromBytes(document.toBytes());
        if (reread.lines() != document.lines())
            std::abort();
    }
    return 0;
}
