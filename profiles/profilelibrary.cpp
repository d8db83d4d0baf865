/*
 * Loads and saves the eight boxes of the profile settings as a sequence of component images, one
 * for each box. Loading reads the file within a size limit, parses it into images and applies each
 * to the box at the same place, with type checks on the properties it uses. Saving goes the other
 * way: it builds all images in the order of libraryBoxNames, encodes them and only then writes the
 * file. settingsDesignBoxes gives the state before any file is applied, which matters because a
 * property absent from an image leaves its part of the box alone.
 */
#include "profiles/profilelibrary.h"

#include "profiles/inifile.h"

#include <QFile>

namespace qeromux {

namespace {

// A library file is a few kilobytes; anything far larger is not one.
constexpr qint64 maxLibraryFileSize = 4 * 1024 * 1024;

const QString itemsProperty = QStringLiteral("Items.Strings");
const QString itemIndexProperty = QStringLiteral("ItemIndex");
const QString textProperty = QStringLiteral("Text");
const QString enabledProperty = QStringLiteral("Enabled");
const QString styleProperty = QStringLiteral("Style");

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// An index of 0 or more has to lie within items, since it is used unchecked; -1 gives a box with
// no selection and an empty text.
ComboBoxState designBox(const QStringList &items, int itemIndex, const QString &style)
{
    ComboBoxState box;
    box.items = items;
    box.itemIndex = itemIndex;
    box.text = itemIndex >= 0 ? items.at(itemIndex) : QString();
    box.style = style;
    return box;
}

QStringList suffixed(std::initializer_list<int> numbers, const char *unit)
{
    QStringList texts;
    for (const int number : numbers)
        texts.append(QString::number(number) + QLatin1String(unit));
    return texts;
}

} // namespace

bool ComboBoxState::editable() const
{
    // Decides how a loaded text is treated: an editable box keeps any text, other styles accept
    // only the text of an item.
    return sameName(style, QStringLiteral("csDropDown")) || sameName(style, QStringLiteral("csSimple"));
}

const QStringList &libraryBoxNames()
{
    // The order has to follow the box constants, because profileLibraryData pairs name i with
    // boxes[i].
    static const QStringList names = {
        QStringLiteral("VresolutionCombox"), QStringLiteral("VframeRateCombox"), QStringLiteral("VBitRateCombox"),
        QStringLiteral("VencoderCombox"),    QStringLiteral("AencoderCombox"),   QStringLiteral("AChannelCombox"),
        QStringLiteral("AsampleRateCombox"), QStringLiteral("ABitRateCombox"),
    };
    return names;
}

LibraryBoxes settingsDesignBoxes()
{
    const QString list = QStringLiteral("csDropDownList");
    LibraryBoxes boxes;
    // Index 3 selects "320*240". This is the one box here with an editable style, so a library
    // file may give it a size that is not in the list.
    boxes[VresolutionBox] = designBox({QStringLiteral("Auto"), QStringLiteral("128*96"), QStringLiteral("176*144"),
                                       QStringLiteral("320*240"), QStringLiteral("352*240"), QStringLiteral("352*288"),
                                       QStringLiteral("480*320"), QStringLiteral("640*480"), QStringLiteral("704*576"),
                                       QStringLiteral("720*406"), QStringLiteral("1280*720"), QStringLiteral("1920*1080")},
                                      3, QStringLiteral("csDropDown"));
    boxes[VframeRateBox] = designBox({QStringLiteral("Auto"), QStringLiteral("8"), QStringLiteral("10"), QStringLiteral("12"),
                                      QStringLiteral("15"), QStringLiteral("20"), QStringLiteral("23.97"), QStringLiteral("24"),
                                      QStringLiteral("25"), QStringLiteral("29.97"), QStringLiteral("30")},
                                     0, list);
    // No rate is selected here, nor in the audio bit rate box below, so both texts stay empty
    // until a file or a job fills them.
    boxes[VBitRateBox] = designBox(suffixed({256, 512, 640, 768, 1000, 1200, 1500, 2500, 3000, 4000, 5000, 6000, 8000, 10000}, " kbps"), -1, list);
    boxes[VencoderBox] = designBox({QStringLiteral("mpeg4"), QStringLiteral("h264"), QStringLiteral("hevc"), QStringLiteral("hevc-hdr")}, 0, list);
    boxes[AencoderBox] = designBox({QStringLiteral("libfaac")}, 0, list);
    boxes[AChannelBox] = designBox({QStringLiteral("1 Channel Mono"), QStringLiteral("2 Channels Stereo")}, 1, list);
    // Index 4 is "44100 Hz", the same text as the default sample rate of a profile.
    boxes[AsampleRateBox] = designBox(suffixed({8000, 16000, 22050, 32000, 44100, 48000, 54000, 96000}, " Hz"), 4, list);
    boxes[ABitRateBox] = designBox(suffixed({32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}, " kbps"), -1, list);
    return boxes;
}

bool isUsedComboProperty(const QString &propertyName)
{
    // These are the five properties applyComboImage reads; one added there has to be added here as
    // well.
    for (const QString &used : {itemsProperty, itemIndexProperty, textProperty, enabledProperty, styleProperty}) {
        if (sameName(propertyName, used))
            return true;
    }
    return false;
}

// Enabled and Style go into the box as they are met, while items, index and text wait until every
// property has passed. After an error the box may thus have a new style with its old items.
// Properties with other names are skipped without a type check.
std::optional<StreamError> applyComboImage(const ComponentImage &image, ComboBoxState &box)
{
    // Like the box's own loading, the selection is settled after all properties are read:
    // form writers store ItemIndex and Text before Items.Strings.
    const StreamError wrongValue{invalidPropertyValue, 0};
    std::optional<QStringList> items;
    std::optional<qint64> itemIndex;
    std::optional<QString> text;
    for (const StreamProperty &property : image.properties) {
        const StreamValue &value = property.value;
        if (sameName(property.name, itemsProperty)) {
            if (value.type != ValueType::List)
                return wrongValue;
            QStringList strings;
            for (const StreamValue &element : value.list) {
                if (!isStringType(element.type))
                    return wrongValue;
                strings.append(element.text);
            }
            items = strings;
        } else if (sameName(property.name, itemIndexProperty)) {
            if (!isIntegerType(value.type))
                return wrongValue;
            itemIndex = value.integer;
        } else if (sameName(property.name, textProperty)) {
            if (!isStringType(value.type))
                return wrongValue;
            text = value.text;
        } else if (sameName(property.name, enabledProperty)) {
            if (value.type != ValueType::True && value.type != ValueType::False)
                return wrongValue;
            box.enabled = value.type == ValueType::True;
        } else if (sameName(property.name, styleProperty)) {
            if (value.type != ValueType::Ident)
                return wrongValue;
            box.style = value.text;
        }
    }
    // New items make the old index meaningless, so the selection goes. An editable box keeps its
    // text, which need not be an item; the style tested is already the one from this image.
    if (items) {
        box.items = *items;
        box.itemIndex = -1;
        if (!box.editable())
            box.text.clear();
    }
    if (itemIndex) {
        // Compared in 64 bits before the cast to int, so a huge value cannot wrap into the valid
        // range. With 12 items, 11 is the last accepted index; 12 or -1 clears both selection and
        // text.
        const bool inRange = *itemIndex >= 0 && *itemIndex < box.items.size();
        box.itemIndex = inRange ? int(*itemIndex) : -1;
        box.text = inRange ? box.items.at(box.itemIndex) : QString();
    }
    // A valid index outranks Text, so a text that disagrees with the selected item is ignored.
    // Text counts only when the index is absent or out of range.
    const bool selectedByIndex = itemIndex && box.itemIndex >= 0;
    if (text && !selectedByIndex) {
        if (box.editable()) {
            // Reached with a selection only if the image had neither index nor items; that older
            // selection survives only when its item equals the text exactly.
            if (box.itemIndex >= 0 && box.items.at(box.itemIndex) != *text)
                box.itemIndex = -1;
            box.text = *text;
        } else if (box.itemIndex < 0 || !sameName(box.items.at(box.itemIndex), *text)) {
            // In a fixed list the text can only point to an item. With items "mpeg4", "h264" and
            // ItemIndex -1, Text "H264" finds index 1 and the box shows "h264", the item's
            // spelling. The loop ends at the first match; without one the box is left unselected
            // and empty.
            box.itemIndex = -1;
            for (qsizetype i = 0; i < box.items.size() && box.itemIndex < 0; ++i) {
                if (sameName(box.items.at(i), *text))
                    box.itemIndex = int(i);
            }
            box.text = box.itemIndex >= 0 ? box.items.at(box.itemIndex) : QString();
        }
    }
    return std::nullopt;
}

ComponentImage comboImage(const QString &componentName, const ComboBoxState &box)
{
    ComponentImage image;
    image.className = libraryBoxClass;
    image.name = componentName;
    image.properties.append({styleProperty, StreamValue::ofIdent(box.style)});
    // Written only when false. On loading, a missing Enabled keeps the box's current state, so the
    // boxes loaded into should start from a known state.
    if (!box.enabled)
        image.properties.append({enabledProperty, StreamValue::ofBoolean(false)});
    // Index and text are both needed: a typed "400*300" is stored with ItemIndex -1, which clears
    // the text on loading before Text puts it back.
    image.properties.append({itemIndexProperty, StreamValue::ofInteger(box.itemIndex)});
    image.properties.append({textProperty, StreamValue::ofString(box.text)});
    image.properties.append({itemsProperty, StreamValue::ofStringList(box.items)});
    return image;
}

std::optional<StreamError> loadProfileLibraryData(const QByteArray &data, LibraryBoxes &boxes)
{
    const ImagesReadResult read = readComponentImages(data, libraryBoxCount);
    // Images are matched to boxes by place; their component names are not compared. Those read
    // before a parse error are still applied, and the error is returned afterwards. With fewer
    // images than boxes, the remaining boxes stay as they were.
    for (qsizetype i = 0; i < read.images.size(); ++i) {
        if (auto error = applyComboImage(read.images.at(i), boxes[i]))
            return error;
    }
    return read.error;
}

std::optional<StreamError> loadProfileLibrary(const QString &path, LibraryBoxes &boxes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return StreamError{QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()), 0};
    if (file.size() > maxLibraryFileSize)
        return StreamError{QStringLiteral("\"%1\" is too large for a profile library file").arg(path), 0};
    // The size reported above may be too low, for instance when the file grows meanwhile, so the
    // read is bounded too. Asking for one byte more than the limit tells a file of exactly 4194304
    // bytes, which is accepted, from a larger one.
    const QByteArray data = file.read(maxLibraryFileSize + 1);
    if (data.size() > maxLibraryFileSize)
        return StreamError{QStringLiteral("\"%1\" is too large for a profile library file").arg(path), 0};
    return loadProfileLibraryData(data, boxes);
}

std::optional<QByteArray> profileLibraryData(const LibraryBoxes &boxes, QString *error)
{
    QList<ComponentImage> images;
    for (int i = 0; i < libraryBoxCount; ++i)
        images.append(comboImage(libraryBoxNames().at(i), boxes[i]));
    return writeComponentImages(images, error);
}

WriteResult writeProfileLibrary(const QString &path, const LibraryBoxes &boxes)
{
    QString error;
    // Encoded in full before the path is touched, so a failure here leaves an existing file as it
    // was.
    const auto data = profileLibraryData(boxes, &error);
    if (!data)
        return WriteResult::failure(QStringLiteral("Cannot create file \"%1\". %2").arg(path, error));
    return saveFileAtomically(path, *data);
}

} // namespace qeromux
