#pragma once

#include "profiles/componentstream.h"

#include <QString>

#include <functional>
#include <optional>

namespace qeromux {

// A readable text form of component images that holds everything the binary form holds,
// so that text -> binary -> text and binary -> text -> binary give back what they started from.
//
//   # comments run to the end of the line
//   resource "TSETTINGFRM" memflags 4144 size 120      (optional, before an image)
//   object VresolutionCombox: TComboBox [flags 2] [childpos Int8 3]
//     Left = Int16 104
//     Font.Style = Set [fsBold, fsItalic]
//     Items.Strings = List (
//       String "320*240"
//       WString "Größe"
//     )
//     Columns = Collection (
//       item order Int8 0
//         Width = Int8 64
//       end
//     )
//     object Child: TLabel
//     end
//   end
//
// A value is its type name followed by its payload: Null, Nil, False, True;
// Int8/Int16/Int32/Int64/QWord <integer>; Currency <decimal with up to 4 places>;
// Single/Double/Date/Extended <number>, or $ and the stored bytes in hex;
// String/LString/WString/UTF8String/UString "<text>" (escapes \" \\ \n \r \t \u{hex});
// Ident <name>; Binary {<hex>}; Set [a, b]; List ( values ); Collection ( items ).
// Names that are not plain words are written as quoted texts.

// marks a property as one the program does not use; such lines get a "# skipped" note.
using PropertyFilter = std::function<bool(const QString &propertyName)>;

QString componentImagesToText(const QList<ComponentImage> &images, const PropertyFilter &isSkipped = {});

struct TextParseError
{
    QString message;
    int line = 0;
};

struct ImagesFromText
{
    QList<ComponentImage> images;
    std::optional<TextParseError> error;
};

ImagesFromText componentImagesFromText(const QString &text);

} // namespace qeromux
