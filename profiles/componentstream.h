#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace qeromux {

// Value tags of the binary component-stream format (the byte in front of each value).
// Tag 21 is a double in one writer family and a UTF-16 string in the other; the reader
// keeps whichever the writer meant (ValueType::Double or ValueType::UString).
enum class ValueType : quint8 {
    Null = 0,
    List = 1,
    Int8 = 2,
    Int16 = 3,
    Int32 = 4,
    Extended = 5,
    String = 6,
    Ident = 7,
    False = 8,
    True = 9,
    Binary = 10,
    Set = 11,
    LString = 12,
    Nil = 13,
    Collection = 14,
    Single = 15,
    Currency = 16,
    Date = 17,
    WString = 18,
    Int64 = 19,
    UTF8String = 20,
    Double = 21,
    QWord = 22,
    UString = 0x80 | 21, // written with tag 21
};

quint8 valueTag(ValueType type);
QString valueTypeName(ValueType type);                   // "Int8", "UString", ...
std::optional<ValueType> valueTypeFromName(const QString &name);
bool isStringType(ValueType type);                        // String, LString, WString, UTF8String, UString
bool isIntegerType(ValueType type);                       // Int8, Int16, Int32, Int64

struct StreamProperty;
struct CollectionItem;

struct StreamValue
{
    ValueType type = ValueType::Null;
    qint64 integer = 0;          // Int8..Int64; Currency in ten-thousandths
    quint64 unsignedInteger = 0; // QWord
    QByteArray bytes;            // Binary; Single, Double, Date, Extended: the bytes as stored
    QString text;               // strings and Ident
    QStringList setElements;    // Set
    QList<StreamValue> list;    // List
    QList<CollectionItem> items; // Collection

    static StreamValue ofInteger(qint64 value); // the smallest integer type that holds it
    static StreamValue ofString(const QString &value); // String/LString for ASCII, else WString
    static StreamValue ofIdent(const QString &value);
    static StreamValue ofBoolean(bool value);
    static StreamValue ofStringList(const QStringList &values);
    static StreamValue ofFloat(ValueType type, double value); // Single, Double, Date, Extended

    double toDouble() const; // the number a Single, Double, Date or Extended holds
    // True when ofFloat(type, toDouble()) gives back the stored bytes and the number is
    // no NaN (not so for NaN payloads or Extended values finer than a double).
    bool floatIsExact() const;

    bool operator==(const StreamValue &other) const;
};

struct StreamProperty
{
    QString name;
    StreamValue value;
    bool operator==(const StreamProperty &other) const;
};

struct CollectionItem
{
    std::optional<StreamValue> order; // an integer in front of the item, when stored
    QList<StreamProperty> properties;
    bool operator==(const CollectionItem &other) const;
};

// The optional 16-bit resource header in front of an image (type 10, raw data).
struct ResourceHeader
{
    QString name;
    quint16 memoryFlags = 0x1030;
    quint32 size = 0;
    bool operator==(const ResourceHeader &other) const = default;
};

// Filer flags of the prefix byte 0xF0 | flags.
enum FilerFlag : quint8 { FilerInherited = 1, FilerChildPos = 2, FilerInline = 4 };

struct ComponentImage
{
    std::optional<ResourceHeader> resource; // top-level images only
    std::optional<quint8> filerFlags;       // the low four bits of the prefix byte, when stored
    std::optional<StreamValue> childPos;    // stored when filerFlags has FilerChildPos
    QString className;
    QString name;
    QList<StreamProperty> properties;
    QList<ComponentImage> children;

    const StreamProperty *property(const QString &propertyName) const; // first match, case ignored
    bool operator==(const ComponentImage &other) const;
};

// What went wrong while reading; message is the text to show the user.
struct StreamError
{
    QString message;
    qint64 offset = 0; // where in the data it was noticed
};

inline const QString streamReadError = QStringLiteral("Stream read error");
inline const QString invalidStreamFormat = QStringLiteral("Invalid stream format");
inline const QString invalidPropertyValue = QStringLiteral("Invalid property value");

struct ImagesReadResult
{
    QList<ComponentImage> images; // the images read completely, in file order
    std::optional<StreamError> error;
    qint64 bytesRead = 0;         // where the last complete image ended
};

// Reads up to maxImages images one after another (all of them until the end of the data
// when maxImages < 0). Each image may carry a resource header and a filer-flags prefix.
// Never reads outside data, nests at most 32 levels and keeps at most 200000 values;
// anything else gives an error with the images read before it.
ImagesReadResult readComponentImages(const QByteArray &data, int maxImages = -1);

// Writes images in the same format. Integers, strings and every other value are written
// with the type they carry. Fails only for values the format cannot hold (a name longer
// than 255 bytes, a string of more than 255 bytes stored as String, and the like).
std::optional<QByteArray> writeComponentImages(const QList<ComponentImage> &images, QString *error = nullptr);

} // namespace qeromux
