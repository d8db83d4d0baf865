/*
 * Turns binary component images, each a "TPF0" signature followed by nested components with
 * properties and tagged values, into ComponentImage trees and back. readComponentImages runs a new
 * Reader for each image, a second one where tag 21 could be read two ways, and passes the end
 * position and the remaining value budget on to the next image. writeComponentImages sends all
 * trees through one Writer, which refuses what the format cannot hold. Inside, errors travel as
 * ReadFailure and WriteFailure; the two public functions turn them into a StreamError or a
 * message. Floats are kept as raw bytes, so one that is read is written back bit for bit.
 */
#include "profiles/componentstream.h"

#include <QStringDecoder>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

namespace qeromux {

namespace {

// Limits the recursion of readComponent and readValue, so deeply nested input ends in an error and
// not in an exhausted stack.
constexpr int maxDepth = 32;
// Shared by all images of one readComponentImages call, not granted anew to each.
constexpr qint64 maxValues = 200000;
// A byte with this high half opens a component's optional prefix; its low half holds the flags.
constexpr quint8 filerPrefix = 0xF0;
constexpr quint16 resourceTypeRawData = 10;
const QByteArray signature("TPF0");

struct TypeName
{
    ValueType type;
    const char *name;
};

// Read in both directions, by valueTypeName and valueTypeFromName; a type without an entry has an
// empty name and cannot be found by one.
constexpr TypeName typeNames[] = {
    {ValueType::Null, "Null"},         {ValueType::List, "List"},
    {ValueType::Int8, "Int8"},         {ValueType::Int16, "Int16"},
    {ValueType::Int32, "Int32"},       {ValueType::Extended, "Extended"},
    {ValueType::String, "String"},     {ValueType::Ident, "Ident"},
    {ValueType::False, "False"},       {ValueType::True, "True"},
    {ValueType::Binary, "Binary"},     {ValueType::Set, "Set"},
    {ValueType::LString, "LString"},   {ValueType::Nil, "Nil"},
    {ValueType::Collection, "Collection"}, {ValueType::Single, "Single"},
    {ValueType::Currency, "Currency"}, {ValueType::Date, "Date"},
    {ValueType::WString, "WString"},   {ValueType::Int64, "Int64"},
    {ValueType::UTF8String, "UTF8String"}, {ValueType::Double, "Double"},
    {ValueType::QWord, "QWord"},       {ValueType::UString, "UString"},
};

// The stored size in bytes, and 0 for a type that is no float, which floatIsExact uses as its
// test.
int floatSize(ValueType type)
{
    switch (type) {
    case ValueType::Single: return 4;
    case ValueType::Double:
    case ValueType::Date: return 8;
    case ValueType::Extended: return 10;
    default: return 0;
    }
}

// 80-bit extended: 64-bit mantissa with explicit integer bit, then sign and 15-bit exponent.
double extendedToDouble(const QByteArray &bytes)
{
    const auto *raw = reinterpret_cast<const uchar *>(bytes.constData());
    const quint64 mantissa = qFromLittleEndian<quint64>(raw);
    const quint16 signExponent = qFromLittleEndian<quint16>(raw + 8);
    const bool negative = signExponent & 0x8000;
    const int exponent = signExponent & 0x7FFF;
    double value;
    // The mantissa counts as a whole number, hence the extra 63: 1.0 is stored as mantissa 2^63
    // with exponent 16383, giving 2^63 * 2^-63. Exponent 0 scales like exponent 1. For infinity
    // the shift drops the explicit integer bit before the rest is compared with zero. A mantissa
    // of more than 53 significant bits is rounded here.
    if (exponent == 0 && mantissa == 0)
        value = 0;
    else if (exponent == 0x7FFF)
        value = (mantissa << 1) == 0 ? std::numeric_limits<double>::infinity()
                                     : std::numeric_limits<double>::quiet_NaN();
    else
        value = std::ldexp(static_cast<double>(mantissa), (exponent == 0 ? 1 : exponent) - 16383 - 63);
    return negative ? -value : value;
}

// Loses nothing, since the extended format has more mantissa and exponent bits than a double. Zero
// passes all branches and keeps only its sign.
QByteArray doubleToExtended(double value)
{
    quint64 mantissa = 0;
    quint16 signExponent = std::signbit(value) ? 0x8000 : 0;
    if (std::isnan(value)) {
        quint64 bits;
        std::memcpy(&bits, &value, sizeof bits);
        // The double's fraction moves up 11 bits to line up with the wider one; the two top bits
        // are the integer bit and the quiet bit.
        mantissa = 0xC000000000000000ULL | ((bits & 0x0007FFFFFFFFFFFFULL) << 11);
        signExponent |= 0x7FFF;
    } else if (std::isinf(value)) {
        mantissa = 0x8000000000000000ULL;
        signExponent |= 0x7FFF;
    } else if (value != 0) {
        int exponent = 0;
        const double fraction = std::frexp(std::fabs(value), &exponent); // [0.5, 1)
        mantissa = static_cast<quint64>(std::ldexp(fraction, 64));
        // frexp gives a fraction from 0.5 where the format counts from 1, hence the -1: 1.0 comes
        // as 0.5 with exponent 1 and is stored with exponent 16383.
        signExponent |= static_cast<quint16>(exponent - 1 + 16383);
    }
    QByteArray bytes(10, Qt::Uninitialized);
    qToLittleEndian(mantissa, bytes.data());
    qToLittleEndian(signExponent, bytes.data() + 8);
    return bytes;
}

// Tries UTF-8 and falls back to Latin-1, which has a character for each byte, so decoding never
// fails. A byte 0xE9 followed by a plain letter is no UTF-8 and becomes an e with an acute accent.
QString decodeByteString(QByteArrayView bytes)
{
    // Names and short strings are ASCII in practice; older writers used an 8-bit code page.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder(bytes);
    if (decoder.hasError())
        text = QString::fromLatin1(bytes);
    return text;
}

// A leading byte order mark is part of the stored text.
QString decodeUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder(bytes);
}

// True when each high surrogate is followed by a low one and no low one stands alone. The reader
// uses it to notice a tag 21 value that is no text.
bool isValidUtf16(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return false;
            // Steps over the low half, which would otherwise be taken for a lone one.
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

struct ReadFailure
{
    QString message;
    // Counted from the start of the whole data; readComponentImages compares it to see which of
    // two attempts got further.
    qint64 offset;
};

// Reads one image at a time; throws ReadFailure, which never leaves this file.
class Reader
{
public:
    // Keeps a pointer into the data and no copy, so the byte array must outlive the reader and
    // stay unchanged.
    Reader(const QByteArray &data, qint64 start, bool tag21IsString, qint64 valueBudget)
        : m_data(reinterpret_cast<const uchar *>(data.constData())), m_size(data.size()), m_pos(start),
          m_tag21IsString(tag21IsString), m_valueBudget(valueBudget) {}

    ComponentImage readImage()
    {
        std::optional<ResourceHeader> resource;
        // No signature starts with 0xFF, so this byte alone tells that a resource header comes
        // first.
        if (peek() == 0xFF)
            resource = readResourceHeader();
        // Remembered so that a wrong signature is reported where it starts, not behind its four
        // bytes.
        const qint64 signatureAt = m_pos;
        const QByteArray found = readBytes(4);
        if (found != signature)
            fail(invalidStreamFormat, signatureAt);
        ComponentImage image = readComponent(0);
        image.resource = resource;
        return image;
    }

    qint64 position() const { return m_pos; }
    bool sawTag21() const { return m_sawTag21; }
    qint64 valuesUsed() const { return m_values; }

private:
    [[noreturn]] void fail(const QString &message, qint64 offset) { throw ReadFailure{message, offset}; }

    // Each read passes through here before it touches the data, which keeps m_pos within 0 and
    // m_size. Comparing with the bytes left avoids a sum that could overflow.
    void need(qint64 count)
    {
        if (count < 0 || count > m_size - m_pos)
            fail(streamReadError, m_pos);
    }

    // Running out of data fails here too, so a loop that waits for a zero byte cannot run past the
    // end.
    quint8 peek()
    {
        need(1);
        return m_data[m_pos];
    }

    quint8 readByte()
    {
        need(1);
        return m_data[m_pos++];
    }

    template <typename T>
    T readNumber()
    {
        need(sizeof(T));
        const T value = qFromLittleEndian<T>(m_data + m_pos);
        m_pos += sizeof(T);
        return value;
    }

    QByteArray readBytes(qint64 count)
    {
        need(count);
        QByteArray bytes(reinterpret_cast<const char *>(m_data + m_pos), count);
        m_pos += count;
        return bytes;
    }

    // The unit is up to the caller: bytes for binary and byte strings, 16-bit units for readUtf16.
    // A negative length is reported at the place of the length itself.
    qint64 readLength()
    {
        const qint64 at = m_pos;
        const qint32 length = readNumber<qint32>();
        if (length < 0)
            fail(invalidStreamFormat, at);
        return length;
    }

    // The length is a single byte, so such a text has at most 255 bytes.
    QString readShortString()
    {
        const quint8 length = readByte();
        need(length);
        const QString text = decodeByteString(QByteArrayView(m_data + m_pos, length));
        m_pos += length;
        return text;
    }

    QString readUtf16(qint64 length)
    {
        // Checked before the text is allocated, so a huge stored length fails without taking the
        // memory. Lengths come from 32 bits, so doubling one cannot overflow.
        need(length * 2);
        QString text(length, Qt::Uninitialized);
        for (qint64 i = 0; i < length; ++i)
            text[i] = QChar(qFromLittleEndian<quint16>(m_data + m_pos + 2 * i));
        m_pos += length * 2;
        return text;
    }

    ResourceHeader readResourceHeader()
    {
        const qint64 at = m_pos;
        readByte(); // 0xFF: the type is a number, then the name as a zero-ended text
        if (readNumber<quint16>() != resourceTypeRawData)
            fail(invalidStreamFormat, at);
        QByteArray name;
        for (quint8 c = readByte(); c != 0; c = readByte()) {
            // The same limit as in Writer::writeImage; it also ends the search for the zero byte
            // early in data that is no header.
            if (name.size() >= 255)
                fail(invalidStreamFormat, at);
            name.append(static_cast<char>(c));
        }
        ResourceHeader header;
        header.name = decodeByteString(name);
        header.memoryFlags = readNumber<quint16>();
        // Kept as it stands and not compared with the image that follows.
        header.size = readNumber<quint32>();
        return header;
    }

    // Called for each property, value and set element, so a property with a plain number counts
    // twice: once for itself and once for its value.
    void countValue()
    {
        if (++m_values > m_valueBudget)
            fail(invalidStreamFormat, m_pos);
    }

    // Depth 32 still passes and 33 fails. Child components, property values, list elements and
    // collection items each go one deeper.
    void enter(int depth)
    {
        if (depth > maxDepth)
            fail(invalidStreamFormat, m_pos);
    }

    // Reads an optional prefix, class name, name, the properties up to a zero byte and the
    // children up to another. Children follow the same layout and are read by recursion.
    ComponentImage readComponent(int depth)
    {
        enter(depth);
        ComponentImage image;
        // A class name's length byte would be mistaken for a prefix from 240 on, which is why the
        // Writer refuses such names without one.
        if ((peek() & 0xF0) == filerPrefix) {
            const quint8 flags = readByte() & 0x0F;
            image.filerFlags = flags;
            if (flags & FilerChildPos) {
                const qint64 at = m_pos;
                // The position is a tagged value like any other, so its type can only be checked
                // after reading it.
                StreamValue position = readValue(depth + 1);
                if (!isIntegerType(position.type))
                    fail(invalidPropertyValue, at);
                image.childPos = position;
            }
        }
        image.className = readShortString();
        image.name = readShortString();
        image.properties = readProperties(depth);
        while (peek() != 0)
            image.children.append(readComponent(depth + 1));
        // Takes the zero byte that ended the children; the parent's loop would otherwise end on
        // it.
        readByte();
        return image;
    }

    // A zero byte in place of a name's length ends the list, so a property with an empty name
    // cannot occur.
    QList<StreamProperty> readProperties(int depth)
    {
        QList<StreamProperty> properties;
        while (peek() != 0) {
            countValue();
            StreamProperty property;
            property.name = readShortString();
            property.value = readValue(depth + 1);
            properties.append(std::move(property));
        }
        readByte();
        return properties;
    }

    // Reads a tag byte and then the content that belongs to it. Numbers go to integer or
    // unsignedInteger, texts to text, and floats and binary data stay as bytes.
    StreamValue readValue(int depth)
    {
        enter(depth);
        countValue();
        // The offset of the tag, used for errors that concern the value as a whole.
        const qint64 at = m_pos;
        const quint8 tag = readByte();
        StreamValue value;
        switch (tag) {
        case 0: value.type = ValueType::Null; break;
        case 1:
            value.type = ValueType::List;
            // Tag 0 ends the list, so a Null value cannot be an element of one.
            while (peek() != 0)
                value.list.append(readValue(depth + 1));
            readByte();
            break;
        case 2: value.type = ValueType::Int8; value.integer = static_cast<qint8>(readByte()); break;
        case 3: value.type = ValueType::Int16; value.integer = readNumber<qint16>(); break;
        case 4: value.type = ValueType::Int32; value.integer = readNumber<qint32>(); break;
        case 5: value.type = ValueType::Extended; value.bytes = readBytes(10); break;
        case 6: value.type = ValueType::String; value.text = readShortString(); break;
        case 7: value.type = ValueType::Ident; value.text = readShortString(); break;
        case 8: value.type = ValueType::False; break;
        case 9: value.type = ValueType::True; break;
        case 10: value.type = ValueType::Binary; value.bytes = readBytes(readLength()); break;
        case 11:
            value.type = ValueType::Set;
            // The empty name that ends the set is consumed by readShortString, so no closing read
            // is needed as in the list.
            for (QString element = readShortString(); !element.isEmpty(); element = readShortString()) {
                countValue();
                value.setElements.append(element);
            }
            break;
        case 12: value.type = ValueType::LString; value.text = decodeByteString(readBytes(readLength())); break;
        case 13: value.type = ValueType::Nil; break;
        case 14: value.type = ValueType::Collection; readCollection(value, depth); break;
        case 15: value.type = ValueType::Single; value.bytes = readBytes(4); break;
        case 16: value.type = ValueType::Currency; value.integer = readNumber<qint64>(); break;
        case 17: value.type = ValueType::Date; value.bytes = readBytes(8); break;
        case 18: value.type = ValueType::WString; value.text = readUtf16(readLength()); break;
        case 19: value.type = ValueType::Int64; value.integer = readNumber<qint64>(); break;
        case 20: value.type = ValueType::UTF8String; value.text = decodeUtf8(readBytes(readLength())); break;
        case 21:
            // Set before the content is read, so that an attempt failing inside this value still
            // reports the tag and the other reading is tried.
            m_sawTag21 = true;
            if (m_tag21IsString) {
                value.type = ValueType::UString;
                value.text = readUtf16(readLength());
                // Unpaired surrogates suggest that the bytes are no text; failing here lets the
                // attempt with doubles take over.
                if (!isValidUtf16(value.text))
                    fail(invalidStreamFormat, at);
            } else {
                value.type = ValueType::Double;
                value.bytes = readBytes(8);
            }
            break;
        case 22: value.type = ValueType::QWord; value.unsignedInteger = readNumber<quint64>(); break;
        default: fail(invalidStreamFormat, at);
        }
        return value;
    }

    // Each item is an optional order number, a list tag and properties up to a zero byte; one more
    // zero byte ends the collection.
    void readCollection(StreamValue &value, int depth)
    {
        while (peek() != 0) {
            CollectionItem item;
            const quint8 next = peek();
            // Only the tags of Int8, Int16 and Int32 announce an order; any other byte must be the
            // list tag checked next.
            if (next == 2 || next == 3 || next == 4)
                item.order = readValue(depth + 1);
            const qint64 at = m_pos;
            if (readByte() != 1)
                fail(invalidPropertyValue, at);
            item.properties = readProperties(depth + 1);
            value.items.append(std::move(item));
        }
        readByte();
    }

    const uchar *m_data;
    qint64 m_size;
    qint64 m_pos;
    // Fixed for the whole run, so one image holds tag 21 values of one kind only.
    bool m_tag21IsString;
    bool m_sawTag21 = false;
    qint64 m_values = 0;
    qint64 m_valueBudget;
};

// What one attempt brought: failure has meaning only without an image, while the other fields are
// filled either way.
struct ImageAttempt
{
    std::optional<ComponentImage> image;
    ReadFailure failure{QString(), 0};
    qint64 end = 0;
    qint64 values = 0;
    bool sawTag21 = false;
};

// Works with a reader of its own and changes nothing outside, so the same start can be tried again
// with the other meaning of tag 21.
ImageAttempt attemptImage(const QByteArray &data, qint64 start, bool tag21IsString, qint64 budget)
{
    Reader reader(data, start, tag21IsString, budget);
    ImageAttempt attempt;
    try {
        attempt.image = reader.readImage();
    } catch (const ReadFailure &failure) {
        attempt.failure = failure;
    }
    attempt.end = reader.position();
    attempt.values = reader.valuesUsed();
    attempt.sawTag21 = reader.sawTag21();
    return attempt;
}

// What may follow a complete image: nothing, or the start of the next one.
bool plausibleNext(const QByteArray &data, qint64 pos)
{
    if (pos >= data.size())
        return true;
    // Either the signature or the 0xFF of a resource header may open the next image, as in
    // Reader::readImage.
    return QByteArrayView(data).sliced(pos).startsWith(signature) || static_cast<uchar>(data.at(pos)) == 0xFF;
}

} // namespace

quint8 valueTag(ValueType type)
{
    // The low seven bits are the tag byte in the stream, which leaves the top bit free to tell
    // apart types that share a tag.
    return static_cast<quint8>(type) & 0x7F;
}

QString valueTypeName(ValueType type)
{
    for (const TypeName &entry : typeNames) {
        if (entry.type == type)
            return QLatin1String(entry.name);
    }
    return QString();
}

std::optional<ValueType> valueTypeFromName(const QString &name)
{
    for (const TypeName &entry : typeNames) {
        // Case does not matter here, so "int8" finds Int8; an unknown name gives nullopt.
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return entry.type;
    }
    return std::nullopt;
}

bool isStringType(ValueType type)
{
    // Ident is left out although it also keeps its content in text.
    return type == ValueType::String || type == ValueType::LString || type == ValueType::WString
        || type == ValueType::UTF8String || type == ValueType::UString;
}

bool isIntegerType(ValueType type)
{
    // QWord is left out because its number is in unsignedInteger, and Currency although it uses
    // integer.
    return type == ValueType::Int8 || type == ValueType::Int16 || type == ValueType::Int32
        || type == ValueType::Int64;
}

// Defined here, where every type of the recursive structure is complete.
bool StreamValue::operator==(const StreamValue &other) const = default;
bool StreamProperty::operator==(const StreamProperty &other) const = default;
bool CollectionItem::operator==(const CollectionItem &other) const = default;
bool ComponentImage::operator==(const ComponentImage &other) const = default;

// Takes the smallest signed type that holds the value: 127 becomes Int8, 128 Int16 and 40000
// Int32.
StreamValue StreamValue::ofInteger(qint64 value)
{
    StreamValue result;
    result.integer = value;
    if (value >= std::numeric_limits<qint8>::min() && value <= std::numeric_limits<qint8>::max())
        result.type = ValueType::Int8;
    else if (value >= std::numeric_limits<qint16>::min() && value <= std::numeric_limits<qint16>::max())
        result.type = ValueType::Int16;
    else if (value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max())
        result.type = ValueType::Int32;
    else
        result.type = ValueType::Int64;
    return result;
}

StreamValue StreamValue::ofString(const QString &value)
{
    bool ascii = true;
    for (const QChar c : value) {
        if (c.unicode() > 127) {
            ascii = false;
            break;
        }
    }
    StreamValue result;
    result.text = value;
    // For ASCII text the number of characters is the number of bytes, so size() can be held
    // against the 255 of a short string. 300 plain letters become an LString, while a single
    // accented letter makes the text a WString.
    result.type = !ascii ? ValueType::WString : value.size() <= 255 ? ValueType::String : ValueType::LString;
    return result;
}

StreamValue StreamValue::ofIdent(const QString &value)
{
    StreamValue result;
    result.type = ValueType::Ident;
    result.text = value;
    return result;
}

StreamValue StreamValue::ofBoolean(bool value)
{
    StreamValue result;
    result.type = value ? ValueType::True : ValueType::False;
    return result;
}

StreamValue StreamValue::ofStringList(const QStringList &values)
{
    StreamValue result;
    result.type = ValueType::List;
    // Each element gets its own type, so one list can mix String, LString and WString.
    for (const QString &value : values)
        result.list.append(ofString(value));
    return result;
}

// Encodes the value in the size of its type; a Single is rounded to float precision. A type that
// is no float gets no bytes.
StreamValue StreamValue::ofFloat(ValueType type, double value)
{
    StreamValue result;
    result.type = type;
    switch (type) {
    case ValueType::Single: {
        result.bytes.resize(4);
        qToLittleEndian(static_cast<float>(value), result.bytes.data());
        break;
    }
    case ValueType::Double:
    case ValueType::Date:
        result.bytes.resize(8);
        qToLittleEndian(value, result.bytes.data());
        break;
    case ValueType::Extended:
        result.bytes = doubleToExtended(value);
        break;
    default:
        break;
    }
    return result;
}

double StreamValue::toDouble() const
{
    // Bytes of the wrong size give 0 and are not read beyond their end.
    if (bytes.size() != floatSize(type))
        return 0;
    const auto *raw = reinterpret_cast<const uchar *>(bytes.constData());
    switch (type) {
    case ValueType::Single: return qFromLittleEndian<float>(raw);
    case ValueType::Double:
    case ValueType::Date: return qFromLittleEndian<double>(raw);
    case ValueType::Extended: return extendedToDouble(bytes);
    default: return 0;
    }
}

bool StreamValue::floatIsExact() const
{
    if (floatSize(type) == 0 || bytes.size() != floatSize(type))
        return false;
    const double value = toDouble();
    return !std::isnan(value) && ofFloat(type, value).bytes == bytes;
}

// Gives the first match, ignoring case, or null. The pointer leads into the property list and
// holds only as long as that list is not changed.
const StreamProperty *ComponentImage::property(const QString &propertyName) const
{
    for (const StreamProperty &entry : properties) {
        if (entry.name.compare(propertyName, Qt::CaseInsensitive) == 0)
            return &entry;
    }
    return nullptr;
}

ImagesReadResult readComponentImages(const QByteArray &data, int maxImages)
{
    ImagesReadResult result;
    qint64 pos = 0;
    qint64 budget = maxValues;
    // A negative maxImages reads to the end of the data, and 0 reads nothing. With a positive
    // count, data that ends too early is an error.
    while (maxImages < 0 ? pos < data.size() : result.images.size() < maxImages) {
        // Tag 21 is a UTF-16 string for one writer family and a double for the other.
        // Take the reading under which the image parses and is followed by a sound start.
        ImageAttempt attempt = attemptImage(data, pos, true, budget);
        // A double 1.5 as the root's last property is 00 00 00 00 00 00 F8 3F. Read as text it has
        // length 0, the next two zeros end the properties and children, and the image seems
        // complete; but F8 starts no image, so the second attempt is made.
        if (attempt.sawTag21 && (!attempt.image || !plausibleNext(data, attempt.end))) {
            ImageAttempt other = attemptImage(data, pos, false, budget);
            const bool otherSound = other.image && plausibleNext(data, other.end);
            // The double reading wins when it is sound, or when the text reading failed and it
            // either parsed or got further. Otherwise the text reading stands, even if what
            // follows it looks odd.
            if (otherSound || (!attempt.image && (other.image || other.failure.offset > attempt.failure.offset)))
                attempt = std::move(other);
        }
        if (!attempt.image) {
            // Images read before the failing one stay in the result next to the error.
            result.error = StreamError{attempt.failure.message, attempt.failure.offset};
            return result;
        }
        result.images.append(std::move(*attempt.image));
        // Only the attempt that was kept is charged; the values of a discarded one cost nothing.
        budget -= attempt.values;
        pos = attempt.end;
        // Moves on only after a complete image, so after an error it marks the end of the last
        // good one.
        result.bytesRead = pos;
    }
    return result;
}

namespace {

struct WriteFailure
{
    QString message;
};

// Collects all images in one buffer and throws WriteFailure at the first value the format cannot
// hold. The bytes written until then stay in the buffer, which writeComponentImages drops with the
// writer.
class Writer
{
public:
    // Moves the buffer out, so it is called once, after the last image.
    QByteArray take() { return std::move(m_out); }

    void writeImage(const ComponentImage &image)
    {
        if (image.resource) {
            const ResourceHeader &header = *image.resource;
            const QByteArray name = header.name.toUtf8();
            // The name ends at a zero byte in the stream, so one inside it would cut it short on
            // reading.
            if (name.contains('\0') || name.size() > 255)
                fail(QStringLiteral("Resource name \"%1\" cannot be stored").arg(header.name));
            m_out.append(char(0xFF));
            appendNumber<quint16>(resourceTypeRawData);
            m_out.append(name);
            m_out.append('\0');
            appendNumber<quint16>(header.memoryFlags);
            // Written as given, not measured from the image that follows.
            appendNumber<quint32>(header.size);
        }
        m_out.append(signature);
        writeComponent(image);
    }

private:
    [[noreturn]] void fail(const QString &message) { throw WriteFailure{message}; }

    template <typename T>
    void appendNumber(T value)
    {
        char raw[sizeof(T)];
        qToLittleEndian(value, raw);
        m_out.append(raw, sizeof(T));
    }

    // The limit counts UTF-8 bytes, not characters: 200 accented letters of two bytes each are
    // refused. Callers forbid empty text where its zero length byte would be read as the end of a
    // list.
    void writeShortString(const QString &text, bool mayBeEmpty, const char *what)
    {
        const QByteArray bytes = text.toUtf8();
        if (bytes.size() > 255 || (!mayBeEmpty && bytes.isEmpty()))
            fail(QStringLiteral("%1 \"%2\" cannot be stored: it must have 1 to 255 bytes")
                     .arg(QLatin1String(what), text));
        m_out.append(char(bytes.size()));
        m_out.append(bytes);
    }

    void writeLength(qint64 length)
    {
        if (length > std::numeric_limits<qint32>::max())
            fail(QStringLiteral("A value of %1 bytes is too long").arg(length));
        appendNumber<qint32>(static_cast<qint32>(length));
    }

    void writeUtf16(const QString &text)
    {
        // The length counts 16-bit units, not bytes, as Reader::readUtf16 expects.
        writeLength(text.size());
        for (const QChar c : text)
            appendNumber<quint16>(c.unicode());
    }

    void writeComponent(const ComponentImage &image)
    {
        if (image.filerFlags || image.childPos) {
            // A child position sets its flag by itself, so callers need not keep the two in step.
            quint8 flags = image.filerFlags.value_or(0) & 0x0F;
            if (image.childPos)
                flags |= FilerChildPos;
            m_out.append(char(filerPrefix | flags));
            if (flags & FilerChildPos) {
                // Reached without a position when the flags alone ask for one; the reader would
                // then take the class name for the number.
                if (!image.childPos || !isIntegerType(image.childPos->type))
                    fail(QStringLiteral("The child position of \"%1\" must be an integer").arg(image.name));
                writeValue(*image.childPos);
            }
        }
        // Without a prefix, a class name's length byte of 0xF0 or more would read as one.
        if (!image.filerFlags && !image.childPos && image.className.toUtf8().size() >= filerPrefix)
            fail(QStringLiteral("Class name \"%1\" is too long: at most %2 bytes").arg(image.className).arg(filerPrefix - 1));
        writeShortString(image.className, true, "Class name");
        writeShortString(image.name, true, "Component name");
        writeProperties(image.properties);
        for (const ComponentImage &child : image.children)
            writeComponent(child);
        // Ends the children, and is written for a component without any as well.
        m_out.append('\0');
    }

    void writeProperties(const QList<StreamProperty> &properties)
    {
        for (const StreamProperty &property : properties) {
            writeShortString(property.name, false, "Property name");
            writeValue(property.value);
        }
        m_out.append('\0');
    }

    // Type and number are separate fields and may disagree. 300 marked as Int8 is refused here,
    // where the cast below would store 44.
    void checkRange(const StreamValue &value, qint64 low, qint64 high)
    {
        if (value.integer < low || value.integer > high)
            fail(QStringLiteral("%1 does not fit in %2").arg(value.integer).arg(valueTypeName(value.type)));
    }

    void writeValue(const StreamValue &value)
    {
        // The tag goes first for every type; Null, False, True and Nil consist of nothing else.
        m_out.append(char(valueTag(value.type)));
        switch (value.type) {
        case ValueType::Null:
        case ValueType::False:
        case ValueType::True:
        case ValueType::Nil:
            break;
        case ValueType::List:
            for (const StreamValue &element : value.list) {
                if (element.type == ValueType::Null)
                    fail(QStringLiteral("A list cannot hold Null: it would end the list"));
                writeValue(element);
            }
            m_out.append('\0');
            break;
        case ValueType::Int8:
            checkRange(value, std::numeric_limits<qint8>::min(), std::numeric_limits<qint8>::max());
            m_out.append(char(static_cast<qint8>(value.integer)));
            break;
        case ValueType::Int16:
            checkRange(value, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max());
            appendNumber<qint16>(static_cast<qint16>(value.integer));
            break;
        case ValueType::Int32:
            checkRange(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
            appendNumber<qint32>(static_cast<qint32>(value.integer));
            break;
        case ValueType::Int64:
        case ValueType::Currency:
            appendNumber<qint64>(value.integer);
            break;
        case ValueType::QWord:
            appendNumber<quint64>(value.unsignedInteger);
            break;
        case ValueType::Extended:
        case ValueType::Single:
        case ValueType::Double:
        case ValueType::Date:
            // The bytes go out untouched, so their number must match what the reader takes for
            // this tag.
            if (value.bytes.size() != floatSize(value.type))
                fail(QStringLiteral("A %1 needs %2 bytes").arg(valueTypeName(value.type)).arg(floatSize(value.type)));
            m_out.append(value.bytes);
            break;
        case ValueType::String:
        case ValueType::Ident:
            writeShortString(value.text, true, value.type == ValueType::Ident ? "Identifier" : "String");
            break;
        case ValueType::LString:
        case ValueType::UTF8String: {
            const QByteArray bytes = value.text.toUtf8();
            writeLength(bytes.size());
            m_out.append(bytes);
            break;
        }
        case ValueType::WString:
        case ValueType::UString:
            writeUtf16(value.text);
            break;
        case ValueType::Binary:
            writeLength(value.bytes.size());
            m_out.append(value.bytes);
            break;
        case ValueType::Set:
            // An empty element would be read as the end of the set, so it is refused.
            for (const QString &element : value.setElements)
                writeShortString(element, false, "Set element");
            m_out.append('\0');
            break;
        case ValueType::Collection:
            for (const CollectionItem &item : value.items) {
                if (item.order) {
                    const ValueType type = item.order->type;
                    // The reader recognises an order only by these three tags; an Int64 there
                    // would be refused on reading.
                    if (type != ValueType::Int8 && type != ValueType::Int16 && type != ValueType::Int32)
                        fail(QStringLiteral("A collection item's order must be Int8, Int16 or Int32"));
                    writeValue(*item.order);
                }
                m_out.append(char(valueTag(ValueType::List)));
                writeProperties(item.properties);
            }
            m_out.append('\0');
            break;
        }
    }

    QByteArray m_out;
};

} // namespace

// Gives all images or nothing: one failure discards the whole output. The error text is optional
// and is set only on failure; an empty list of images gives an empty array, not nullopt.
std::optional<QByteArray> writeComponentImages(const QList<ComponentImage> &images, QString *error)
{
    Writer writer;
    try {
        for (const ComponentImage &image : images)
            writer.writeImage(image);
    } catch (const WriteFailure &failure) {
        if (error)
            *error = failure.message;
        return std::nullopt;
    }
    return writer.take();
}

} // namespace qeromux
