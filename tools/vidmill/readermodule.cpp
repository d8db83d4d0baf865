// The reader module: vidmill's only code that links ffmpeg's libraries.
#include "tools/vidmill/sourcereading.h"

extern "C" Q_DECL_EXPORT void vidmillReadSource(const QString &path, const vidmill::WantsDataEnd &wantsDataEnd,
                                                vidmill::SourceReading *out)
{
    *out = vidmill::readWithLibav(path, wantsDataEnd);
}
