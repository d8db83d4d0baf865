// libFuzzer target for the profile library reader. Beyond "no crash, no hang", it checks
// that whatever the reader accepts survives the writer and the text form unchanged.
#include "profiles/componentstream.h"
#include "profiles/componenttext.h"
#include "profiles/profilelibrary.h"

#include <cstdlib>

using namespace qeromux;

namespace {

bool holdsTag21(const StreamValue &value);

bool holdsTag21(const QList<StreamProperty> &properties)
{
    for (const StreamProperty &property : properties) {
        if (holdsTag21(property.value))
            return true;
    }
    return false;
}

bool holdsTag21(const StreamValue &value)
{
    if (value.type == ValueType::Double || value.type == ValueType::UString)
        return true;
    for (const StreamValue &element : value.list) {
        if (holdsTag21(element))
            return true;
    }
    for (const CollectionItem &item : value.items) {
        if (holdsTag21(item.properties))
            return true;
    }
    return false;
}

bool holdsTag21(const ComponentImage &image)
{
    if (holdsTag21(image.properties))
        return true;
    for (const ComponentImage &child : image.children) {
        if (holdsTag21(child))
            return true;
    }
    return false;
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const ImagesReadResult read = readComponentImages(bytes);
    check(read.images.isEmpty() || read.bytesRead > 0);
    check(!read.error || (read.error->offset >= 0 && read.error->offset <= bytes.size()));

    // The text form gives back exactly what was read.
    const QString text = componentImagesToText(read.images);
    const ImagesFromText parsed = componentImagesFromText(text);
    check(!parsed.error);
    check(parsed.images == read.images);

    // What the writer makes of it reads back the same (tag 21 is ambiguous by nature).
    bool ambiguous = false;
    for (const ComponentImage &image : read.images)
        ambiguous = ambiguous || holdsTag21(image);
    if (const auto written = writeComponentImages(read.images); written && !ambiguous) {
        const ImagesReadResult again = readComponentImages(*written);
        check(!again.error);
        check(again.images == read.images);
    }

    LibraryBoxes boxes = settingsDesignBoxes();
    loadProfileLibraryData(bytes, boxes);
    for (const ComboBoxState &box : boxes)
        check(box.itemIndex >= -1 && box.itemIndex < box.items.size());
    return 0;
}
