/*
 * Turns component images into an indented, line-based text and parses such text back into images.
 * On the way out, one writer walks each image recursively, printing its properties before its
 * children and putting the type name in front of each value. On the way in, a tokenizer splits the
 * text into words, quoted texts and punctuation, and a recursive-descent reader with one token of
 * lookahead rebuilds the structures. Both directions rely on the same quoting rules, so a name
 * that looks like a keyword stays a name. Parse errors travel as an exception carrying a message
 * and a line, which the entry function turns into a result.
 */
#include "profiles/componenttext.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace qeromux {

namespace {

// Limits the reader's recursion, and with it the stack a text can use. Depths 0 to 32 are
// accepted. Objects and values share the count: a property of a top-level object has its value at
// depth 1, and a child object is itself at depth 1.
constexpr int maxTextDepth = 32;
// Characters that end a word without needing a space. The quote opens a quoted text and # starts a
// comment, so neither comes out as a Punct token. Any character added here must stay outside what
// isPlainWord accepts, or names written bare would be split when read.
const QString punctuation = QStringLiteral("\"()[]{},:=#");

// Tells whether a name can be written without quotes and still come back as a single Word token
// that is no keyword. Only ASCII letters, digits, underscore and dot pass, so Font.Name stays bare
// while a name with a space or an accented letter is quoted.
bool isPlainWord(const QString &text)
{
    // An empty name has to appear as "" because otherwise no token would stand in its place.
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        const bool ok = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') || c == QLatin1Char('.');
        if (!ok)
            return false;
    }
    // Words of the syntax itself must be quoted to be read as names.
    static const QStringList reserved = {QStringLiteral("object"), QStringLiteral("end"), QStringLiteral("item"),
                                         QStringLiteral("resource"), QStringLiteral("order"), QStringLiteral("flags"),
                                         QStringLiteral("childpos")};
    // Case is ignored because the reader's isWord ignores it too: a property named End written
    // bare would close its object.
    return !reserved.contains(text, Qt::CaseInsensitive);
}

// Wraps text in quotes and escapes whatever would end the quoted text, break the line or be
// invisible. The result stays on one line, which the tokenizer requires. It is the counterpart of
// Tokenizer::readQuoted.
QString quoted(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A surrogate pair is one character outside the 16-bit range and is copied whole. Half a
        // pair is not valid text by itself, so it falls through to the escape branch below.
        const bool pairedSurrogate = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        if (c == QLatin1Char('"') || c == QLatin1Char('\\')) {
            out += QLatin1Char('\\');
            out += c;
        } else if (c == QLatin1Char('\n')) {
            out += QLatin1String("\\n");
        } else if (c == QLatin1Char('\r')) {
            out += QLatin1String("\\r");
        } else if (c == QLatin1Char('\t')) {
            out += QLatin1String("\\t");
        } else if (pairedSurrogate) {
            out += c;
            // Takes the low half here and moves i past it, so the loop doesn't meet it again as a
            // lone surrogate.
            out += text.at(++i);
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.isSurrogate() || !c.isPrint()) {
            out += QStringLiteral("\\u{%1}").arg(c.unicode(), 0, 16);
        } else {
            out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

QString nameText(const QString &name)
{
    return isPlainWord(name) ? name : quoted(name);
}

// Without a precision argument, std::to_chars gives the shortest text that reads back as the same
// value of type T, independent of the locale. T therefore matters: 0.1 held as a float prints as
// 0.1, but widened to double it would print as 0.10000000149011612.
template <typename T>
QString shortestNumber(T value)
{
    // The shortest form of a double needs at most 24 characters, as in -1.7976931348623157e+308,
    // so the buffer has room to spare.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

// Prefers a readable number, but falls back to $ and the stored bytes in hex when a number would
// not reproduce them, as with NaN payloads or an Extended finer than a double. The $ is how
// TextReader::floating tells the two forms apart.
QString floatText(const StreamValue &value)
{
    if (!value.floatIsExact())
        return QLatin1Char('$') + QString::fromLatin1(value.bytes.toHex().toUpper());
    if (value.type == ValueType::Single)
        return shortestNumber(static_cast<float>(value.toDouble()));
    return shortestNumber(value.toDouble());
}

// Formats an integer count of ten-thousandths as a decimal using integer arithmetic only, so no
// digit is lost to rounding. For -12500 the magnitude is 12500, the whole part 1 and the fraction
// 2500, which gives -1.25.
QString currencyText(qint64 tenThousandths)
{
    const bool negative = tenThousandths < 0;
    // Work with the magnitude as unsigned so that the smallest value has one too.
    const quint64 magnitude = negative ? quint64(0) - quint64(tenThousandths) : quint64(tenThousandths);
    QString text = QString::number(magnitude / 10000);
    const quint64 fraction = magnitude % 10000;
    if (fraction != 0) {
        // Padding to four digits keeps the leading zeros that carry the place value: a fraction of
        // 5 becomes 0005 and prints as .0005. Only zeros at the end may be dropped, and since the
        // fraction isn't zero at least one digit remains.
        QString digits = QStringLiteral("%1").arg(fraction, 4, 10, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += QLatin1Char('.') + digits;
    }
    return negative ? QLatin1Char('-') + text : text;
}

// Builds the text in m_out. image() and properties() append to it, while value() returns its text
// so that the caller can place it within a line.
class TextWriter
{
public:
    explicit TextWriter(const PropertyFilter &isSkipped) : m_isSkipped(isSkipped) {}

    // Writes one image and, recursively, its children, each level indented by two more spaces.
    // Properties go before children because TextReader::object rejects a property that follows a
    // child.
    void image(const ComponentImage &image, int indent)
    {
        const QString pad(indent * 2, QLatin1Char(' '));
        if (image.resource) {
            m_out += pad + QStringLiteral("resource %1 memflags %2 size %3\n")
                               .arg(quoted(image.resource->name))
                               .arg(image.resource->memoryFlags)
                               .arg(image.resource->size);
        }
        m_out += pad + QStringLiteral("object ") + nameText(image.name) + QStringLiteral(": ") + nameText(image.className);
        if (image.filerFlags)
            m_out += QStringLiteral(" flags %1").arg(*image.filerFlags);
        if (image.childPos)
            m_out += QStringLiteral(" childpos ") + value(*image.childPos, indent + 1);
        m_out += QLatin1Char('\n');
        // Only the properties of a top-level image can get the skipped note; those of child
        // objects and collection items are written without it.
        properties(image.properties, indent + 1, indent == 0);
        for (const ComponentImage &child : image.children)
            this->image(child, indent + 1);
        m_out += pad + QStringLiteral("end\n");
    }

    // Moves the text out, so call it last on a writer.
    QString take() { return std::move(m_out); }

private:
    void properties(const QList<StreamProperty> &list, int indent, bool annotate)
    {
        const QString pad(indent * 2, QLatin1Char(' '));
        for (const StreamProperty &property : list) {
            m_out += pad + nameText(property.name) + QStringLiteral(" = ") + value(property.value, indent);
            // An empty filter means no notes. The note is a # comment, which the tokenizer drops,
            // so it has no effect when the text is read back.
            if (annotate && m_isSkipped && m_isSkipped(property.name))
                m_out += QStringLiteral("  # skipped");
            m_out += QLatin1Char('\n');
        }
    }

    // Returns the type name followed by the value in that type's notation. The type is written out
    // because many types share a notation: Int8 5 and Int32 5 hold the same number but are
    // different stored values. The indent is that of the line the value starts on; lists and
    // collections use it to align their closing parenthesis.
    QString value(const StreamValue &value, int indent)
    {
        const QString type = valueTypeName(value.type);
        switch (value.type) {
        case ValueType::Null:
        case ValueType::Nil:
        case ValueType::False:
        case ValueType::True:
            return type;
        case ValueType::Int8:
        case ValueType::Int16:
        case ValueType::Int32:
        case ValueType::Int64:
            return type + QLatin1Char(' ') + QString::number(value.integer);
        case ValueType::QWord:
            return type + QLatin1Char(' ') + QString::number(value.unsignedInteger);
        case ValueType::Currency:
            return type + QLatin1Char(' ') + currencyText(value.integer);
        case ValueType::Single:
        case ValueType::Double:
        case ValueType::Date:
        case ValueType::Extended:
            return type + QLatin1Char(' ') + floatText(value);
        case ValueType::String:
        case ValueType::LString:
        case ValueType::WString:
        case ValueType::UTF8String:
        case ValueType::UString:
            return type + QLatin1Char(' ') + quoted(value.text);
        case ValueType::Ident:
            return type + QLatin1Char(' ') + nameText(value.text);
        case ValueType::Binary:
            return type + QStringLiteral(" {") + QString::fromLatin1(value.bytes.toHex().toUpper()) + QLatin1Char('}');
        case ValueType::Set: {
            QStringList names;
            for (const QString &element : value.setElements)
                names.append(nameText(element));
            return type + QStringLiteral(" [") + names.join(QStringLiteral(", ")) + QLatin1Char(']');
        }
        case ValueType::List: {
            if (value.list.isEmpty())
                return type + QStringLiteral(" ( )");
            const QString pad(indent * 2, QLatin1Char(' '));
            QString text = type + QStringLiteral(" (\n");
            // The parameter hides the method of the same name, hence this->. Elements need no
            // separator, since each begins with its own type word.
            for (const StreamValue &element : value.list)
                text += pad + QStringLiteral("  ") + this->value(element, indent + 1) + QLatin1Char('\n');
            return text + pad + QLatin1Char(')');
        }
        case ValueType::Collection: {
            if (value.items.isEmpty())
                return type + QStringLiteral(" ( )");
            const QString pad(indent * 2, QLatin1Char(' '));
            QString text = type + QStringLiteral(" (\n");
            for (const CollectionItem &item : value.items) {
                text += pad + QStringLiteral("  item");
                if (item.order)
                    text += QStringLiteral(" order ") + this->value(*item.order, indent + 2);
                text += QLatin1Char('\n');
                // A separate writer collects the item's properties because this method returns
                // text. Appending to m_out here would put them ahead of the line that the caller
                // is still assembling.
                TextWriter inner(m_isSkipped);
                inner.properties(item.properties, indent + 2, false);
                text += inner.take();
                text += pad + QStringLiteral("  end\n");
            }
            return text + pad + QLatin1Char(')');
        }
        }
        return type;
    }

    // Held by reference, so the filter must outlive the writer and the inner writers made from it.
    const PropertyFilter &m_isSkipped;
    QString m_out;
};

// ---- reading ----

struct Token
{
    enum Kind { Word, Text, Punct, End } kind = End;
    QString text;
    int line = 0;
};

// Thrown by Tokenizer and TextReader to leave any depth of recursion at once, and caught in
// componentImagesFromText.
struct ParseFailure
{
    QString message;
    int line;
};

// Cuts the text into tokens on demand and counts lines as it goes. It knows no keywords; telling
// them from names is up to TextReader.
class Tokenizer
{
public:
    explicit Tokenizer(const QString &text) : m_text(text) {}

    // Returns the next token after skipping blanks and comments. At the end of the text it returns
    // End, and does so again on each further call. A minus sign, a dot and $ are not punctuation,
    // so -1.25 and $0000 each arrive as one word.
    Token next()
    {
        skipBlanks();
        Token token;
        token.line = m_line;
        if (m_pos >= m_text.size())
            return token;
        const QChar c = m_text.at(m_pos);
        if (c == QLatin1Char('"')) {
            token.kind = Token::Text;
            token.text = readQuoted();
        } else if (punctuation.contains(c)) {
            token.kind = Token::Punct;
            token.text = c;
            ++m_pos;
        } else {
            token.kind = Token::Word;
            const qsizetype start = m_pos;
            while (m_pos < m_text.size() && !m_text.at(m_pos).isSpace() && !punctuation.contains(m_text.at(m_pos)))
                ++m_pos;
            token.text = m_text.mid(start, m_pos - start);
        }
        return token;
    }

private:
    [[noreturn]] void fail(const QString &message) { throw ParseFailure{message, m_line}; }

    void skipBlanks()
    {
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos);
            if (c == QLatin1Char('\n')) {
                ++m_line;
                ++m_pos;
            } else if (c.isSpace()) {
                ++m_pos;
            } else if (c == QLatin1Char('#')) {
                // Stops in front of the line break instead of taking it, so that the branch above
                // counts the line.
                while (m_pos < m_text.size() && m_text.at(m_pos) != QLatin1Char('\n'))
                    ++m_pos;
            } else {
                break;
            }
        }
    }

    QString readQuoted()
    {
        ++m_pos; // opening quote
        QString out;
        while (true) {
            // A quoted text may not run over a line break. A forgotten closing quote is thus
            // reported on its own line instead of swallowing the lines after it.
            if (m_pos >= m_text.size() || m_text.at(m_pos) == QLatin1Char('\n'))
                fail(QStringLiteral("A quoted text is not closed"));
            const QChar c = m_text.at(m_pos++);
            if (c == QLatin1Char('"'))
                return out;
            if (c != QLatin1Char('\\')) {
                out += c;
                continue;
            }
            if (m_pos >= m_text.size())
                fail(QStringLiteral("A quoted text is not closed"));
            const QChar escaped = m_text.at(m_pos++);
            if (escaped == QLatin1Char('n'))
                out += QLatin1Char('\n');
            else if (escaped == QLatin1Char('r'))
                out += QLatin1Char('\r');
            else if (escaped == QLatin1Char('t'))
                out += QLatin1Char('\t');
            else if (escaped == QLatin1Char('"') || escaped == QLatin1Char('\\'))
                out += escaped;
            else if (escaped == QLatin1Char('u'))
                out += readCodeUnit();
            else
                fail(QStringLiteral("Unknown escape \\%1").arg(escaped));
        }
    }

    QChar readCodeUnit()
    {
        if (m_pos >= m_text.size() || m_text.at(m_pos) != QLatin1Char('{'))
            fail(QStringLiteral("\\u must be followed by {hex}"));
        const qsizetype close = m_text.indexOf(QLatin1Char('}'), m_pos);
        if (close < 0)
            fail(QStringLiteral("\\u{ is not closed"));
        bool ok = false;
        const uint code = m_text.mid(m_pos + 1, close - m_pos - 1).toUInt(&ok, 16);
        if (!ok || code > 0xFFFF)
            fail(QStringLiteral("\\u{} needs one UTF-16 code unit in hex"));
        m_pos = close + 1;
        return QChar(static_cast<char16_t>(code));
    }

    // Held by reference: the text must outlive the tokenizer.
    const QString &m_text;
    qsizetype m_pos = 0;
    int m_line = 1;
};

// Recursive-descent parser. m_token is the next token, not yet taken, and each method leaves it on
// the first token after what it has read. Checks on the token ahead report through fail(), checks
// on something already taken through failTaken().
class TextReader
{
public:
    // Loads the first token, which may already throw if the text begins with a malformed quoted
    // text.
    explicit TextReader(const QString &text) : m_tokens(text) { advance(); }

    // Reads images until the text ends; an empty text, or one with only comments, gives an empty
    // list. The resource line stands before the object keyword, so it is kept aside and attached
    // once the object has been read.
    QList<ComponentImage> images()
    {
        QList<ComponentImage> result;
        while (m_token.kind != Token::End) {
            std::optional<ResourceHeader> resource;
            if (isWord(QStringLiteral("resource"))) {
                advance();
                resource = resourceHeader();
            }
            expectWord(QStringLiteral("object"));
            ComponentImage image = object(0);
            image.resource = resource;
            result.append(std::move(image));
        }
        return result;
    }

private:
    [[noreturn]] void fail(const QString &message) { throw ParseFailure{message, m_token.line}; }
    // For a word already taken: the line it stood on.
    [[noreturn]] void failTaken(const QString &message) { throw ParseFailure{message, m_takenLine}; }

    void advance()
    {
        // The line has to be saved before the token is replaced. The new token may stand on a
        // later line, and an error about the old one would then point to the wrong place.
        m_takenLine = m_token.line;
        m_token = m_tokens.next();
    }

    bool isWord(const QString &word) const
    {
        // Only an unquoted word counts as a keyword, in any case of letters.
        return m_token.kind == Token::Word && m_token.text.compare(word, Qt::CaseInsensitive) == 0;
    }

    bool isPunct(char c) const { return m_token.kind == Token::Punct && m_token.text == QLatin1Char(c); }

    QString describe() const
    {
        return m_token.kind == Token::End ? QStringLiteral("the end of the text") : QLatin1Char('"') + m_token.text + QLatin1Char('"');
    }

    void expectWord(const QString &word)
    {
        if (!isWord(word))
            fail(QStringLiteral("Expected \"%1\" but found %2").arg(word, describe()));
        advance();
    }

    void expectPunct(char c)
    {
        if (!isPunct(c))
            fail(QStringLiteral("Expected \"%1\" but found %2").arg(QString(QLatin1Char(c)), describe()));
        advance();
    }

    // Accepts a bare or a quoted name. Bare names may hold more than the writer would leave
    // unquoted, since any run without blanks or punctuation is one word.
    QString name()
    {
        if (m_token.kind != Token::Word && m_token.kind != Token::Text)
            fail(QStringLiteral("Expected a name but found %1").arg(describe()));
        const QString text = m_token.text;
        advance();
        return text;
    }

    QString word(const QString &what)
    {
        if (m_token.kind != Token::Word)
            fail(QStringLiteral("Expected %1 but found %2").arg(what, describe()));
        const QString text = m_token.text;
        advance();
        return text;
    }

    // Reads a whole number and checks it against both bounds, inclusive. Callers depend on this
    // before they narrow the result to 8, 16 or 32 bits.
    qint64 integer(qint64 low, qint64 high)
    {
        const QString text = word(QStringLiteral("a whole number"));
        bool ok = false;
        const qint64 value = text.toLongLong(&ok);
        if (!ok || value < low || value > high)
            failTaken(QStringLiteral("%1 is not a whole number from %2 to %3").arg(text).arg(low).arg(high));
        return value;
    }

    ResourceHeader resourceHeader()
    {
        ResourceHeader header;
        if (m_token.kind != Token::Text)
            fail(QStringLiteral("Expected the resource name in quotes"));
        header.name = m_token.text;
        advance();
        expectWord(QStringLiteral("memflags"));
        header.memoryFlags = static_cast<quint16>(integer(0, 0xFFFF));
        expectWord(QStringLiteral("size"));
        header.size = static_cast<quint32>(integer(0, 0xFFFFFFFFLL));
        return header;
    }

    // Reads an object from its name to its end; the caller has already taken the word object. The
    // order is fixed: name, colon, class name, optional flags, optional childpos, properties,
    // children.
    ComponentImage object(int depth)
    {
        if (depth > maxTextDepth)
            fail(QStringLiteral("Objects are nested too deeply"));
        ComponentImage image;
        image.name = name();
        expectPunct(':');
        image.className = name();
        if (isWord(QStringLiteral("flags"))) {
            advance();
            // The flags fill only the low four bits of the prefix byte, hence the limit of 15.
            image.filerFlags = static_cast<quint8>(integer(0, 15));
        }
        if (isWord(QStringLiteral("childpos"))) {
            advance();
            image.childPos = value(depth + 1);
            if (!isIntegerType(image.childPos->type))
                failTaken(QStringLiteral("childpos must be an integer value"));
        }
        // A text that stops before end doesn't loop forever: End is neither keyword, so the loop
        // body fails on it.
        while (!isWord(QStringLiteral("end"))) {
            if (isWord(QStringLiteral("object"))) {
                advance();
                image.children.append(object(depth + 1));
                continue;
            }
            if (!image.children.isEmpty())
                fail(QStringLiteral("Properties must come before the child objects"));
            image.properties.append(property(depth));
        }
        advance();
        return image;
    }

    StreamProperty property(int depth)
    {
        StreamProperty property;
        property.name = name();
        expectPunct('=');
        property.value = value(depth + 1);
        return property;
    }

    // Reads the type word and then the notation that belongs to it. Each nested list element is
    // one level deeper, and a property value inside a collection item two: a collection at depth 1
    // holds its property values at depth 3.
    StreamValue value(int depth)
    {
        if (depth > maxTextDepth)
            fail(QStringLiteral("Values are nested too deeply"));
        const QString typeName = word(QStringLiteral("a value type"));
        const auto type = valueTypeFromName(typeName);
        // word() has already moved on, so the error uses the line of the word taken.
        if (!type)
            failTaken(QStringLiteral("Unknown value type \"%1\"").arg(typeName));
        StreamValue value;
        value.type = *type;
        switch (*type) {
        case ValueType::Null:
        case ValueType::Nil:
        case ValueType::False:
        case ValueType::True:
            break;
        case ValueType::Int8: value.integer = integer(std::numeric_limits<qint8>::min(), std::numeric_limits<qint8>::max()); break;
        case ValueType::Int16: value.integer = integer(std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()); break;
        case ValueType::Int32: value.integer = integer(std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()); break;
        case ValueType::Int64: value.integer = integer(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()); break;
        case ValueType::QWord: {
            const QString text = word(QStringLiteral("a whole number"));
            bool ok = false;
            value.unsignedInteger = text.toULongLong(&ok);
            if (!ok)
                failTaken(QStringLiteral("%1 is not a whole number from 0 to %2").arg(text).arg(std::numeric_limits<quint64>::max()));
            break;
        }
        case ValueType::Currency: value.integer = currency(); break;
        case ValueType::Single:
        case ValueType::Double:
        case ValueType::Date:
        case ValueType::Extended: value = floating(*type); break;
        case ValueType::String:
        case ValueType::LString:
        case ValueType::WString:
        case ValueType::UTF8String:
        case ValueType::UString:
            if (m_token.kind != Token::Text)
                fail(QStringLiteral("Expected a quoted text after %1").arg(typeName));
            value.text = m_token.text;
            advance();
            break;
        case ValueType::Ident: value.text = name(); break;
        case ValueType::Binary: value.bytes = binary(); break;
        case ValueType::Set:
            expectPunct('[');
            while (!isPunct(']')) {
                // The comma is required before each element but the first. A trailing comma as in
                // [a, ] fails, because name() then finds the bracket.
                if (!value.setElements.isEmpty())
                    expectPunct(',');
                value.setElements.append(name());
            }
            advance();
            break;
        case ValueType::List:
            expectPunct('(');
            while (!isPunct(')'))
                value.list.append(this->value(depth + 1));
            advance();
            break;
        case ValueType::Collection:
            expectPunct('(');
            while (!isPunct(')')) {
                expectWord(QStringLiteral("item"));
                CollectionItem item;
                if (isWord(QStringLiteral("order"))) {
                    advance();
                    item.order = this->value(depth + 1);
                }
                // A property named end has to be quoted here, or it would close the item.
                while (!isWord(QStringLiteral("end")))
                    item.properties.append(property(depth + 1));
                advance();
                value.items.append(std::move(item));
            }
            advance();
            break;
        }
        return value;
    }

    // Reads a decimal with at most four places into ten-thousandths without going through floating
    // point. For -1.25 the whole part is 1 and the fraction 25, padded to 2500; joined they read
    // 12500, and the sign gives -12500.
    qint64 currency()
    {
        const QString text = word(QStringLiteral("a decimal number"));
        QString digits = text;
        const bool negative = digits.startsWith(QLatin1Char('-'));
        if (negative)
            digits.remove(0, 1);
        const qsizetype point = digits.indexOf(QLatin1Char('.'));
        QString whole = point < 0 ? digits : digits.left(point);
        QString fraction = point < 0 ? QString() : digits.mid(point + 1);
        // Digits are needed before the point, and also after it if there is one, so .5 and 1. are
        // rejected. A fifth decimal place is an error rather than being rounded away.
        bool ok = !whole.isEmpty() && fraction.size() <= 4 && (point < 0 || !fraction.isEmpty());
        for (const QChar c : whole + fraction)
            ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        fraction = fraction.leftJustified(4, QLatin1Char('0'));
        const quint64 magnitude = ok ? (whole + fraction).toULongLong(&ok) : 0;
        // The negative side reaches one further than the positive one, so -922337203685477.5808 is
        // accepted while the same number without the sign is not.
        const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1 : quint64(std::numeric_limits<qint64>::max());
        if (!ok || magnitude > limit)
            failTaken(QStringLiteral("%1 is not a Currency value").arg(text));
        // Negates while still unsigned, because the magnitude of the smallest value doesn't fit in
        // qint64.
        return negative ? qint64(quint64(0) - magnitude) : qint64(magnitude);
    }

    // Reads either $ with the stored bytes in hex or a decimal number, the two forms floatText
    // writes.
    StreamValue floating(ValueType type)
    {
        const QString text = word(QStringLiteral("a number"));
        StreamValue value;
        value.type = type;
        if (text.startsWith(QLatin1Char('$'))) {
            value.bytes = QByteArray::fromHex(text.mid(1).toLatin1());
            // QByteArray::fromHex skips characters that aren't hex digits, so encoding the bytes
            // again and comparing is what detects them, along with an odd digit count. The length
            // must equal what ofFloat stores for this type.
            if (value.bytes.toHex().toUpper() != text.mid(1).toUpper().toLatin1()
                || value.bytes.size() != StreamValue::ofFloat(type, 0).bytes.size())
                failTaken(QStringLiteral("%1 is not the right number of hex bytes for %2").arg(text, valueTypeName(type)));
            return value;
        }
        const QByteArray latin = text.toLatin1();
        const char *first = latin.constData();
        const char *last = first + latin.size();
        // A Single is read as a float so that its shortest text gives back the same bits.
        float single = 0;
        double number = 0;
        const auto result = type == ValueType::Single ? std::from_chars(first, last, single)
                                                      : std::from_chars(first, last, number);
        // std::from_chars stops at the first character it can't use, so the whole word counts as a
        // number only if it reached the end. Values out of range are reported through ec.
        if (result.ec != std::errc() || result.ptr != last)
            failTaken(QStringLiteral("%1 is not a number").arg(text));
        return StreamValue::ofFloat(type, type == ValueType::Single ? double(single) : number);
    }

    // Joins the words between the braces, so long data may be spread over several lines with
    // blanks anywhere: {4142 43} gives the bytes 41 42 43.
    QByteArray binary()
    {
        expectPunct('{');
        QByteArray hex;
        while (!isPunct('}'))
            hex += word(QStringLiteral("hex digits")).toLatin1();
        advance();
        const QByteArray bytes = QByteArray::fromHex(hex);
        // The comparison catches characters that fromHex skipped, and the size check a half byte
        // at the end.
        if (hex.size() % 2 != 0 || bytes.toHex() != hex.toLower())
            failTaken(QStringLiteral("Binary data must be pairs of hex digits"));
        return bytes;
    }

    Tokenizer m_tokens;
    Token m_token;
    int m_takenLine = 1;
};

} // namespace

// Writes the images one after another in list order, each starting at the left margin. An empty
// list gives an empty text.
QString componentImagesToText(const QList<ComponentImage> &images, const PropertyFilter &isSkipped)
{
    TextWriter writer(isSkipped);
    for (const ComponentImage &image : images)
        writer.image(image, 0);
    return writer.take();
}

ImagesFromText componentImagesFromText(const QString &text)
{
    ImagesFromText result;
    try {
        // Built inside the try block because the constructor already reads a token and can throw.
        TextReader reader(text);
        // Assigned only when the whole text has been read, so after an error the images parsed
        // before it are not returned.
        result.images = reader.images();
    } catch (const ParseFailure &failure) {
        result.error = TextParseError{failure.message, failure.line};
    }
    return result;
}

} // namespace qeromux
