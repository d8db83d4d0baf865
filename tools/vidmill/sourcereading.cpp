/*
 * Resolves the reader's entry point in a shared object at run time and has it fill a
 * SourceReading.
 */
#include "tools/vidmill/sourcereading.h"

#include <QLibrary>

using namespace Qt::StringLiterals;

namespace vidmill {

SourceReading readWithModule(const QString &modulePath, const QString &path, const WantsDataEnd &wantsDataEnd)
{
    // QLibrary's destructor does not unload the module, so its code stays mapped after this
    // returns.
    QLibrary module(modulePath);
    const auto entry = reinterpret_cast<ReadSourceEntry>(module.resolve(readSourceEntryName));
    SourceReading reading;
    if (!entry) {
        reading.failure = u"Unable to load vidmill's reader: %1"_s.arg(module.errorString());
        return reading;
    }
    entry(path, wantsDataEnd, &reading);
    return reading;
}

} // namespace vidmill
