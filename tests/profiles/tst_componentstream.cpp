/*
 * Checks the reading and writing of component streams, their text form, and the combo box
 * libraries stored in them, mostly against bytes put together by hand. The Bytes builder makes the
 * images; everyTypeImage and designerComboImage use it for two larger samples that several tests
 * share. Images are sent through the reader, the text form and the writer and have to come back
 * unchanged, while damaged ones have to give one particular error. The later tests load and save
 * whole sets of boxes on top of that. The test class has no fields, so its tests do not depend on
 * each other's order.
 */
#include "profiles/componentstream.h"
#include "profiles/componenttext.h"
#include "profiles/profilelibrary.h"

#include <QFile>
#include <QTest>
#include <QtEndian>

using namespace qeromux;

namespace {

// Builds component-stream bytes by hand, the way a form writer lays them out.
class Bytes
{
public:
    // A plain literal passed here is cut at its first zero byte, so zeros are added with byte(0)
    // or end() instead.
    Bytes &raw(const QByteArray &bytes) { m_data += bytes; return *this; }
    // Keeps the low eight bits, so a negative Int8 is given as its byte: 0xFB is -5.
    Bytes &byte(int value) { m_data += char(value); return *this; }
    // The length takes a single byte, which limits the text to 255 bytes. Longer texts are written
    // as a 32-bit count with number, followed by raw.
    Bytes &str(const QByteArray &text) { return byte(int(text.size())).raw(text); }
    // The type decides how many bytes are written, so callers name it: number<qint16>(1000) adds
    // E8 03, while a bare 1000 would be an int and add four bytes.
    template <typename T>
    Bytes &number(T value)
    {
        char buffer[sizeof(T)];
        // Stores the low byte first whatever the byte order of the machine that runs the test.
        qToLittleEndian(value, buffer);
        m_data.append(buffer, sizeof(T));
        return *this;
    }
    Bytes &signature() { return raw("TPF0"); }
    // The same zero byte closes a list, a set, a collection, the properties of an object and its
    // children. An object without children therefore ends in two of them.
    Bytes &end() { return byte(0); }
    // A property with a tag and payload.
    Bytes &prop(const QByteArray &name, int tag) { return str(name).byte(tag); }

    QByteArray data() const { return m_data; }

private:
    QByteArray m_data;
};

// Gives the code units only, with neither a count nor a byte order mark. The caller writes the
// count, in units and not in bytes.
QByteArray utf16(const QString &text)
{
    QByteArray out;
    for (const QChar c : text) {
        char buffer[2];
        qToLittleEndian<quint16>(c.unicode(), buffer);
        out.append(buffer, 2);
    }
    return out;
}

// Every value type in one image.
QByteArray everyTypeImage()
{
    // Tags run from 0 to 20, then 22. Tag 21 can be read in two ways and has a test of its own. A
    // change here needs the same change in everyTypeText, which is compared character by
    // character.
    Bytes b;
    b.signature().str("TForm").str("Form1");
    b.prop("N", 0);
    // List elements have a tag and a payload but no name: Int8 1, then the string "a", then the
    // closing zero.
    b.prop("L", 1).byte(2).byte(1).byte(6).str("a").end();
    b.prop("I8", 2).byte(0xFB);
    b.prop("I16", 3).number<qint16>(1000);
    b.prop("I32", 4).number<qint32>(100000);
    // An 80-bit number has its leading one stored: 0xC000000000000000 stands for 1.5, and the
    // exponent 0x3FFF, less the bias of 16383, scales it by 1.
    b.prop("E", 5).number<quint64>(0xC000000000000000ULL).number<quint16>(0x3FFF); // 1.5
    b.prop("S", 6).str("abc");
    b.prop("Id", 7).str("clBtnFace");
    // False and True are whole values in themselves; the next property name follows the tag
    // directly.
    b.prop("F", 8);
    b.prop("T", 9);
    // Binary data has a 32-bit count of bytes, here 3, and no closing zero.
    b.prop("B", 10).number<qint32>(3).raw("\x01\x02\xFF");
    // A set is a run of names closed by an empty one, whose length byte is the zero that end()
    // adds.
    b.prop("St", 11).str("fsBold").str("fsItalic").end();
    b.prop("LS", 12).number<qint32>(4).raw("long");
    b.prop("Nl", 13);
    // The first item starts with an order number, Int8 0, before its list marker 1; the second has
    // the marker alone. Each item closes its properties with a zero, and one more zero closes the
    // collection.
    b.prop("C", 14).byte(2).byte(0).byte(1).str("W").byte(2).byte(64).end()
        .byte(1).str("X").byte(6).str("y").end().end();
    b.prop("Sg", 15).number<float>(0.5f);
    // Currency is a whole number of ten-thousandths, so 12345 is shown as 1.2345.
    b.prop("Cur", 16).number<qint64>(12345);
    b.prop("D", 17).number<double>(45000.25);
    // The count is in UTF-16 units: 5 for this word, though 10 bytes follow.
    b.prop("W", 18).number<qint32>(5).raw(utf16(QString::fromUtf8("Größe")));
    // Too large for 32 bits, so a value cut to an int on the way would show.
    b.prop("I64", 19).number<qint64>(5000000000LL);
    // Here the count is in bytes: the word has five letters, but ï takes two bytes in UTF-8, which
    // makes 6.
    b.prop("U8", 20).number<qint32>(6).raw("na\xC3\xAFve");
    // The largest unsigned 64-bit number; handled as signed, it would come out as -1.
    b.prop("Q", 22).number<quint64>(18446744073709551615ULL);
    b.end().end();
    return b.data();
}

// The exact text for everyTypeImage, two spaces per level. It is decoded as UTF-8 by the test, so
// this source has to be stored in that encoding.
const char *everyTypeText =
    "object Form1: TForm\n"
    "  N = Null\n"
    "  L = List (\n"
    "    Int8 1\n"
    "    String \"a\"\n"
    "  )\n"
    "  I8 = Int8 -5\n"
    "  I16 = Int16 1000\n"
    "  I32 = Int32 100000\n"
    "  E = Extended 1.5\n"
    "  S = String \"abc\"\n"
    "  Id = Ident clBtnFace\n"
    "  F = False\n"
    "  T = True\n"
    "  B = Binary {0102FF}\n"
    "  St = Set [fsBold, fsItalic]\n"
    "  LS = LString \"long\"\n"
    "  Nl = Nil\n"
    "  C = Collection (\n"
    "    item order Int8 0\n"
    "      W = Int8 64\n"
    "    end\n"
    "    item\n"
    "      X = String \"y\"\n"
    "    end\n"
    "  )\n"
    "  Sg = Single 0.5\n"
    "  Cur = Currency 1.2345\n"
    "  D = Date 45000.25\n"
    "  W = WString \"Größe\"\n"
    "  I64 = Int64 5000000000\n"
    "  U8 = UTF8String \"naïve\"\n"
    "  Q = QWord 18446744073709551615\n"
    "end\n";

// A combo box as a form designer stores it: place, size, font, colour, tab order and the
// properties that carry the choices.
QByteArray designerComboImage(bool withResource, bool withPrefix)
{
    // Both switches only add bytes in front of the class name, so the properties are the same in
    // all four combinations.
    Bytes b;
    // The header is the byte 0xFF, a 16-bit type, a name closed by a zero, and then a 16-bit and a
    // 32-bit field. The signature of the image follows it.
    if (withResource)
        b.byte(0xFF).number<quint16>(10).raw("TSETTINGFRM").byte(0).number<quint16>(0x1030).number<quint32>(400);
    b.signature();
    // A byte from 0xF0 up cannot be the length of a class name and is taken as flags. Its low bits
    // are 1 for inherited and 2 for a child position, which then follows as an ordinary value,
    // here Int8 5.
    if (withPrefix)
        b.byte(0xF3).byte(2).byte(5); // inherited, child position 5
    b.str("TComboBox").str("VBitRateCombox");
    b.prop("Left", 3).number<qint16>(272);
    b.prop("Top", 2).byte(40);
    b.prop("Width", 3).number<qint16>(145);
    b.prop("Height", 2).byte(21);
    b.prop("Color", 4).number<qint32>(0x00FFFFFF);
    b.prop("Font.Charset", 7).str("DEFAULT_CHARSET");
    b.prop("Font.Color", 7).str("clWindowText");
    // The byte 0xF5 is -11 as a signed Int8.
    b.prop("Font.Height", 2).byte(0xF5);
    b.prop("Font.Name", 6).str("Tahoma");
    b.prop("Font.Style", 11).str("fsBold").end();
    b.prop("Style", 7).str("csDropDownList");
    b.prop("ItemHeight", 2).byte(13);
    b.prop("ItemIndex", 2).byte(1);
    b.prop("ParentFont", 8);
    b.prop("TabOrder", 2).byte(3);
    b.prop("Text", 6).str("512 kbps");
    // The items are stored in two ways, the first two as short strings with tag 6 and the third as
    // a wide string of 9 units. All have to arrive as plain items.
    b.prop("Items.Strings", 1).byte(6).str("256 kbps").byte(6).str("512 kbps").byte(18).number<qint32>(9)
        .raw(utf16(QStringLiteral("1000 kbps"))).end();
    b.end().end();
    return b.data();
}

} // namespace

// Data slots build the input as bytes or values, and the test of the same name applies one set of
// checks to each row. A new case is usually just another row.
class TestComponentStream : public QObject
{
    Q_OBJECT

private slots:
    void everyValueTypeReadsAndShows()
    {
        const ImagesReadResult read = readComponentImages(everyTypeImage());
        QVERIFY2(!read.error, read.error ? qPrintable(read.error->message) : "");
        QCOMPARE(read.images.size(), 1);
        // Compares the complete text, so a change in spacing, number format or order fails as
        // well.
        QCOMPARE(componentImagesToText(read.images), QString::fromUtf8(everyTypeText));
    }

    void textBuildsTheSameBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("every value type") << everyTypeImage();
        QTest::newRow("designer combo box") << designerComboImage(false, false);
        QTest::newRow("resource header and filer flags") << designerComboImage(true, true);
        // The class, the object and the properties are named flags, end, childpos, order, object
        // and item, words with which the text form marks its own structure. The parser has to tell
        // by position whether such a word is a name.
        QTest::newRow("names that are words of the text form")
            << Bytes().signature().str("flags").str("end").prop("flags", 8).prop("childpos", 9).prop("order", 14)
                   .byte(1).str("order").byte(13).end().end().prop("object", 7).str("item").end().end().data();
        // Decoding that drops a leading mark would shorten these texts by three bytes and change
        // the rebuilt image. The literals are split before a and b, which are hex digits and would
        // extend the escape.
        QTest::newRow("texts that begin with a byte order mark")
            << Bytes().signature().str("\xEF\xBB\xBFT").str("N").prop("A", 6).str("\xEF\xBB\xBF" "a")
                   .prop("B", 20).number<qint32>(4).raw("\xEF\xBB\xBF" "b").end().end().data();
        // Images follow one another without a separator, so each must be read to its exact end for
        // the next to be found. The second has a resource header and the third has filer flags.
        QTest::newRow("three images") << everyTypeImage() + designerComboImage(true, false) + designerComboImage(false, true);
    }

    // binary -> text -> binary gives the bytes back; text -> binary -> text the text.
    void textBuildsTheSameBytes()
    {
        QFETCH(QByteArray, bytes);
        const ImagesReadResult read = readComponentImages(bytes);
        QVERIFY(!read.error);
        const QString text = componentImagesToText(read.images);
        const ImagesFromText parsed = componentImagesFromText(text);
        QVERIFY2(!parsed.error, parsed.error ? qPrintable(parsed.error->message) : "");
        // Comparing the images before the bytes separates an error in the text form from one in
        // the writer.
        QCOMPARE(parsed.images, read.images);
        // A refusal by the writer turns into an empty array, which differs from the bytes of every
        // row and so fails the comparison.
        QCOMPARE(writeComponentImages(parsed.images).value_or(QByteArray()), bytes);
    }

    void designerImage_data()
    {
        QTest::addColumn<bool>("withResource");
        QTest::addColumn<bool>("withPrefix");
        QTest::newRow("plain") << false << false;
        QTest::newRow("resource header") << true << false;
        QTest::newRow("filer flags") << false << true;
        QTest::newRow("both") << true << true;
    }

    void designerImage()
    {
        QFETCH(bool, withResource);
        QFETCH(bool, withPrefix);
        const ImagesReadResult read = readComponentImages(designerComboImage(withResource, withPrefix));
        QVERIFY(!read.error);
        const ComponentImage &image = read.images.at(0);
        QCOMPARE(image.className, QStringLiteral("TComboBox"));
        QCOMPARE(image.name, QStringLiteral("VBitRateCombox"));
        // What stood in front of the image is kept with it, since the writer needs it to give the
        // same bytes back. An image without such a part must not gain one.
        QCOMPARE(image.resource.has_value(), withResource);
        if (withResource)
            QCOMPARE(image.resource->name, QStringLiteral("TSETTINGFRM"));
        QCOMPARE(image.filerFlags.has_value(), withPrefix);
        if (withPrefix) {
            // The flag byte 0xF3 holds both low bits, and the position was written as Int8 5.
            QCOMPARE(*image.filerFlags, quint8(FilerInherited | FilerChildPos));
            QCOMPARE(image.childPos->integer, 5);
        }
        // The lookup ignores case: font.style finds the property stored as Font.Style.
        QCOMPARE(image.property(QStringLiteral("font.style"))->value.setElements, QStringList{QStringLiteral("fsBold")});
        QCOMPARE(image.property(QStringLiteral("Left"))->value.integer, 272);

        // Only the choice properties reach the box; the designer's look is skipped.
        ComboBoxState box = settingsDesignBoxes()[VBitRateBox];
        // A result that tests as false means there was no error. The box began as the design has
        // it, so the values compared below show what the image replaced.
        QVERIFY(!applyComboImage(image, box));
        QCOMPARE(box.items, (QStringList{QStringLiteral("256 kbps"), QStringLiteral("512 kbps"), QStringLiteral("1000 kbps")}));
        QCOMPARE(box.itemIndex, 1);
        QCOMPARE(box.text, QStringLiteral("512 kbps"));
        QCOMPARE(box.style, QStringLiteral("csDropDownList"));
        // The image has no Enabled property, so the box keeps the state it had in the design.
        QVERIFY(box.enabled);
    }

    void tag21_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        // One writer family stores a double under tag 21, the other a UTF-16 string.
        const auto image = [](const QByteArray &payload) {
            // The After property behind the payload shows that the right number of bytes was
            // taken. Eight for a double or four plus the text for a string: with the wrong choice,
            // the stream is out of step and After is not found.
            Bytes b;
            b.signature().str("TThing").str("Thing1").prop("Value", 21).raw(payload).prop("After", 2).byte(7).end().end();
            return b.data();
        };
        QTest::newRow("double 2.75") << image(Bytes().number<double>(2.75).data()) << "Value = Double 2.75";
        // 1.5 is 0x3FF8000000000000, so six zero bytes come first. Read as a string, they would be
        // an empty one, then the end of the properties and of the children: a complete image, with
        // F8 3F left over. The reader has to look at what comes after to decide.
        QTest::newRow("double whose low half is zero") << image(Bytes().number<double>(1.5).data()) << "Value = Double 1.5";
        QTest::newRow("UTF-16 string") << image(Bytes().number<qint32>(2).raw(utf16(QString::fromUtf8("é€"))).data())
                                       << QString::fromUtf8("Value = UString \"é€\"");
        // The opposite case: the count is zero as well, but a sound property follows right behind
        // it.
        QTest::newRow("empty UTF-16 string") << image(Bytes().number<qint32>(0).data()) << "Value = UString \"\"";
        // The first image must end at the right byte for the second to be found. The text looked
        // for, -4, is in the second one.
        QTest::newRow("two images, the first with a double")
            << image(Bytes().number<double>(1.5).data()) + image(Bytes().number<double>(-4).data()) << "Value = Double -4";
    }

    void tag21()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        const ImagesReadResult read = readComponentImages(bytes);
        QVERIFY2(!read.error, read.error ? qPrintable(read.error->message) : "");
        const QString text = componentImagesToText(read.images);
        // The line feed is part of the search, so that a longer number beginning with the same
        // digits does not match.
        QVERIFY2(text.contains(expected + QLatin1Char('\n')), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("After = Int8 7")));
    }

    void malformed_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // Valid up to the object's name, so each row that adds to it is rejected only for what it
        // adds.
        const QByteArray header = Bytes().signature().str("TComboBox").str("Box").data();
        // Running out of bytes and finding wrong bytes are different errors: a cut signature gives
        // the read error, a wrong one the format error.
        QTest::newRow("empty") << QByteArray() << streamReadError;
        QTest::newRow("short signature") << QByteArray("TPF") << streamReadError;
        QTest::newRow("wrong signature") << QByteArray("TPF1\x09TComboBox") << invalidStreamFormat;
        QTest::newRow("text, not an image") << QByteArray("object Form1: TForm1\r\nend\r\n") << invalidStreamFormat;
        // One above 22, the highest tag used in everyTypeImage.
        QTest::newRow("unknown value tag") << Bytes().raw(header).prop("P", 23).end().end().data() << invalidStreamFormat;
        QTest::newRow("negative length") << Bytes().raw(header).prop("P", 12).number<qint32>(-1).data() << invalidStreamFormat;
        // The count has to be compared with the two bytes that are left, not used to reserve
        // memory for two gigabytes.
        QTest::newRow("length past the end") << Bytes().raw(header).prop("P", 10).number<qint32>(0x7FFFFFFF).raw("ab").data() << streamReadError;
        // Counted in two-byte units, this length is 0x80000000 bytes, one more than a signed
        // 32-bit number can hold. The expected read error shows that the size is not taken for a
        // negative one.
        QTest::newRow("wide length past the end") << Bytes().raw(header).prop("P", 18).number<qint32>(0x40000000).data() << streamReadError;
        QTest::newRow("list never ended") << Bytes().raw(header).prop("P", 1).byte(2).byte(1).data() << streamReadError;
        // An item has to start with an order number or a list marker; tag 6 is a string and is
        // neither.
        QTest::newRow("collection item without list") << Bytes().raw(header).prop("P", 14).byte(6).str("x").data() << invalidPropertyValue;
        QTest::newRow("child position not a number") << Bytes().signature().byte(0xF2).byte(6).str("x").data() << invalidPropertyValue;
        // Has type 3 where the header in designerComboImage has 10.
        QTest::newRow("resource of another type") << Bytes().byte(0xFF).number<quint16>(3).raw("X").byte(0).data() << invalidStreamFormat;
        QByteArray deep = Bytes().raw(header).str("P").data();
        // Each byte opens another list inside the last one, and none is closed. The format error,
        // not the read error, shows that the reader stops at a limit on depth before the data
        // ends, instead of recursing 100000 levels.
        deep += QByteArray(100000, '\x01');
        QTest::newRow("lists nested without end") << deep << invalidStreamFormat;
        QByteArray many = Bytes().raw(header).prop("P", 1).data();
        // One byte makes one value, so a small file asks for 300000 of them. The list and the
        // object are closed properly afterwards, which leaves the number of values as the only
        // reason to refuse.
        many += QByteArray(300000, '\x0D'); // Nil after Nil
        many += Bytes().end().end().end().data();
        QTest::newRow("too many values") << many << invalidStreamFormat;
        // Made by a fixed formula instead of a random generator, so a failure can be repeated with
        // the same bytes.
        QByteArray garbage;
        for (int i = 0; i < 4096; ++i)
            garbage += char((i * 7919 + 13) % 251);
        QTest::newRow("garbage") << garbage << invalidStreamFormat;
        QTest::newRow("garbage after a signature") << QByteArray("TPF0") + garbage << invalidStreamFormat;
    }

    void malformed()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        // Asks for a single image, and none may come back: an image that fails partway is dropped
        // as a whole.
        const ImagesReadResult read = readComponentImages(bytes, 1);
        QVERIFY(read.images.isEmpty());
        QVERIFY(read.error);
        QCOMPARE(read.error->message, message);
    }

    // Every cut of a valid library file gives "Stream read error" and keeps what was read.
    void truncatedEverywhere()
    {
        LibraryBoxes boxes = settingsDesignBoxes();
        // Only a disabled box has its Enabled property stored, so this puts that property into the
        // data and lets the cuts fall inside it too.
        boxes[VresolutionBox].enabled = false;
        const QByteArray data = profileLibraryData(boxes).value();
        const ImagesReadResult whole = readComponentImages(data, libraryBoxCount);
        QVERIFY(!whole.error);
        // Stops one byte short of the full size, since the whole file is valid.
        for (qsizetype length = 0; length < data.size(); ++length) {
            // The number of images is passed because a cut between two images leaves only complete
            // ones; without it there would be nothing to show that some are lacking.
            const ImagesReadResult read = readComponentImages(data.left(length), libraryBoxCount);
            QVERIFY(read.error);
            QCOMPARE(read.error->message, streamReadError);
            QVERIFY(read.images.size() < libraryBoxCount);
            // The images in front of the cut must be whole and equal to those of the full file,
            // with nothing half read after them.
            QCOMPARE(read.images, whole.images.mid(0, read.images.size()));
        }
    }

    void usedPropertyOfWrongType_data()
    {
        QTest::addColumn<QByteArray>("property");
        // Each row uses a well-formed value of the wrong type: the stream itself can be read, and
        // the error has to come from applying it to the box. Here the list holds Int8 1 instead of
        // a string.
        QTest::newRow("item that is a number") << Bytes().prop("Items.Strings", 1).byte(2).byte(1).end().data();
        QTest::newRow("items that are a string") << Bytes().prop("Items.Strings", 6).str("x").data();
        QTest::newRow("selection that is a string") << Bytes().prop("ItemIndex", 6).str("1").data();
        // Int8 0 is not accepted for False, which has a tag of its own.
        QTest::newRow("enabled that is a number") << Bytes().prop("Enabled", 2).byte(0).data();
        QTest::newRow("style that is a string") << Bytes().prop("Style", 6).str("csDropDown").data();
    }

    void usedPropertyOfWrongType()
    {
        QFETCH(QByteArray, property);
        Bytes image;
        // Holds one image where a library has eight. The expected message shows that the bad
        // property is reported, not the lack of the other seven.
        image.signature().str("TComboBox").str("VresolutionCombox").raw(property).end().end();
        LibraryBoxes boxes = settingsDesignBoxes();
        const auto error = loadProfileLibraryData(image.data(), boxes);
        QVERIFY(error);
        QCOMPARE(error->message, invalidPropertyValue);
    }

    void libraryRoundTrip_data()
    {
        QTest::addColumn<ComboBoxState>("box");
        // The base for the next two cases, which copy it and change only what they are about.
        ComboBoxState selected;
        selected.items = QStringList{QStringLiteral("320*240"), QStringLiteral("640*480")};
        selected.itemIndex = 1;
        selected.text = QStringLiteral("640*480");
        selected.style = QStringLiteral("csDropDown");
        QTest::newRow("selected") << selected;
        ComboBoxState typed = selected;
        // A typed size has no index, so its text has to be stored by itself and must not be
        // cleared when nothing is selected.
        typed.itemIndex = -1;
        typed.text = QStringLiteral("400*300");
        QTest::newRow("typed size in no item") << typed;
        ComboBoxState disabled = selected;
        disabled.enabled = false;
        QTest::newRow("disabled") << disabled;
        ComboBoxState none;
        none.items = QStringList{QStringLiteral("256 kbps"), QStringLiteral("512 kbps")};
        QTest::newRow("nothing selected") << none;
        QTest::newRow("no items") << ComboBoxState();
        ComboBoxState wide;
        // 300 characters do not fit a string with a one-byte length, so the writer has to pick a
        // longer form. The empty item must stay in place, or the items after it would move up.
        wide.items = QStringList{QString::fromUtf8("Größe"), QString(300, QLatin1Char('x')), QString()};
        wide.itemIndex = 0;
        wide.text = wide.items.at(0);
        QTest::newRow("non-ASCII, long and empty items") << wide;
        ComboBoxState caseTwins;
        // A search that ignored case would find Auto at index 0, while the selection is at 1.
        caseTwins.items = QStringList{QStringLiteral("auto"), QStringLiteral("Auto")};
        caseTwins.itemIndex = 1;
        caseTwins.text = QStringLiteral("Auto");
        QTest::newRow("items differing only in case") << caseTwins;
    }

    // The eight images a save writes give the same boxes back, whatever the boxes held before.
    void libraryRoundTrip()
    {
        QFETCH(ComboBoxState, box);
        LibraryBoxes saved = settingsDesignBoxes();
        for (ComboBoxState &each : saved)
            each = box;
        const auto data = profileLibraryData(saved);
        QVERIFY(data);
        QCOMPARE(readComponentImages(*data).images.size(), libraryBoxCount);
        LibraryBoxes loaded = settingsDesignBoxes();
        // For a disabled box the loaded ones start out enabled, so only the stored False can make
        // them equal.
        for (ComboBoxState &each : loaded)
            each.enabled = !box.enabled; // a stored Enabled is not needed to come back enabled...
        if (box.enabled) {
            // ...but only False is stored, so an enabled box keeps whatever state it had.
            for (ComboBoxState &each : loaded)
                each.enabled = true;
        }
        QVERIFY(!loadProfileLibraryData(*data, loaded));
        QCOMPARE(loaded, saved);
    }

    void disabledBoxStaysDisabledWithoutEnabled()
    {
        // Loading does not reset what a file leaves out. To use the same boxes for a second
        // library, a caller has to begin again with the design's boxes, or a disabled state
        // carries over.
        LibraryBoxes boxes = settingsDesignBoxes();
        boxes[VresolutionBox].enabled = false;
        LibraryBoxes stored = settingsDesignBoxes(); // all enabled: no Enabled stored
        QVERIFY(!loadProfileLibraryData(profileLibraryData(stored).value(), boxes));
        QVERIFY(!boxes[VresolutionBox].enabled);
    }

    void partialFileKeepsBoxesRead()
    {
        LibraryBoxes stored = settingsDesignBoxes();
        stored[VresolutionBox].items = QStringList{QStringLiteral("480*320")};
        stored[VresolutionBox].itemIndex = 0;
        stored[VresolutionBox].text = QStringLiteral("480*320");
        const QByteArray data = profileLibraryData(stored).value();
        // Reading just two images gives, in bytesRead, the offset at which the third begins. The
        // data is cut there, between images, so the boxes in front of the cut are complete.
        const ImagesReadResult two = readComponentImages(data, 2);
        LibraryBoxes boxes = settingsDesignBoxes();
        const auto error = loadProfileLibraryData(data.left(two.bytesRead), boxes);
        QVERIFY(error);
        QCOMPARE(error->message, streamReadError);
        // An error does not undo the boxes loaded before it, so a caller that wants all or nothing
        // has to load into a copy.
        QCOMPARE(boxes[VresolutionBox], stored[VresolutionBox]);
        QCOMPARE(boxes[AencoderBox], settingsDesignBoxes()[AencoderBox]);
    }

    void libraryFileThatCannotBeCreated()
    {
        // The parent folder does not exist, so the file cannot be opened for writing, whatever
        // rights the user has on existing folders.
        const QString path = QStringLiteral("/nonexistent-folder-of-qeromux-tests/My clips");
        const WriteResult result = writeProfileLibrary(path, settingsDesignBoxes());
        QVERIFY(!result.ok());
        // The path has to be in the message, since the result carries no other hint of which file
        // failed.
        QVERIFY2(result.error.contains(path), qPrintable(result.error));
        QVERIFY(!QFile::exists(path));
    }

    void writerRefusesWhatCannotBeRead_data()
    {
        QTest::addColumn<ComponentImage>("image");
        ComponentImage longClass;
        longClass.className = QString(240, QLatin1Char('T')); // its length byte would read as filer flags
        QTest::newRow("class name of 240 bytes") << longClass;
        ComponentImage emptyProperty;
        // An empty name is a single zero byte, the same as the mark that ends the properties.
        emptyProperty.properties.append({QString(), StreamValue::ofInteger(1)});
        QTest::newRow("empty property name") << emptyProperty;
        ComponentImage nullInList;
        StreamValue list;
        list.type = ValueType::List;
        // Null has tag 0, which inside a list is the closing zero; the reader would stop there and
        // take the rest for something else.
        list.list.append(StreamValue());
        nullInList.properties.append({QStringLiteral("P"), list});
        QTest::newRow("Null inside a list") << nullInList;
        ComponentImage tooBig;
        StreamValue small;
        small.type = ValueType::Int8;
        // Int8 ends at 127. Stored in one byte, 200 would read back as -56.
        small.integer = 200;
        tooBig.properties.append({QStringLiteral("P"), small});
        QTest::newRow("Int8 out of range") << tooBig;
        ComponentImage longString;
        StreamValue text;
        text.type = ValueType::String;
        // One more than the length byte can hold; 256 would wrap to 0 and turn the text into an
        // empty one.
        text.text = QString(256, QLatin1Char('s'));
        longString.properties.append({QStringLiteral("P"), text});
        QTest::newRow("String of 256 bytes") << longString;
    }

    void writerRefusesWhatCannotBeRead()
    {
        QFETCH(ComponentImage, image);
        QString error;
        // The writer has to give back no data at all and a reason as text.
        QVERIFY(!writeComponentImages({image}, &error));
        QVERIFY(!error.isEmpty());
    }

    void textErrors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        QTest::newRow("unknown type") << "object A: TB\n  P = Int9 3\nend\n" << 2;
        QTest::newRow("number out of range") << "object A: TB\n\n  P = Int8 300\nend\n" << 3;
        // The last line feed opens a third, empty line, and that is where the end is missed.
        QTest::newRow("missing end") << "object A: TB\n  P = True\n" << 3;
        QTest::newRow("unclosed text") << "object A: TB\n  P = String \"abc\nend\n" << 2;
        // Two hex digits make one byte, so the third digit has no partner.
        QTest::newRow("odd hex") << "object A: TB\n  P = Binary {ABC}\nend\n" << 2;
        // In the binary form the properties are closed before the first child begins, so a
        // property after a child has no place to go.
        QTest::newRow("property after child") << "object A: TB\n  object C: TD\n  end\n  P = True\nend\n" << 4;
    }

    void textErrors()
    {
        QFETCH(QString, text);
        QFETCH(int, line);
        const ImagesFromText parsed = componentImagesFromText(text);
        QVERIFY(parsed.error);
        QCOMPARE(parsed.error->line, line);
    }
};

// Needs no display, as only streams and box states are tested, not widgets. The moc output comes
// last because it needs the full class definition from this source.
QTEST_GUILESS_MAIN(TestComponentStream)
#include "tst_componentstream.moc"
