// libFuzzer target for the text form that qeromux-profile builds library files from:
// any text parses or gives an error, and what parses shows as a text that parses the same.
#include "profiles/componentstream.h"
#include "profiles/componenttext.h"

#include <cstdlib>

using namespace qeromux;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const ImagesFromText parsed = componentImagesFromText(text);
    if (parsed.error) {
        if (parsed.error->line < 1)
            std::abort();
        return 0;
    }
    const ImagesFromText again = componentImagesFromText(componentImagesToText(parsed.images));
    if (again.error || !(again.images == parsed.images))
        std::abort();
    writeComponentImages(parsed.images);
    return 0;
}
