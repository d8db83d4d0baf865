#pragma once

#include "profiles/componentstream.h"
#include "tools/savefile.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace qeromux {

// What a library file stores of one combo box of the settings dialog.
struct ComboBoxState
{
    QStringList items;
    int itemIndex = -1;    // -1: nothing selected
    QString text;          // the text shown; an editable box may show a typed text in no item
    bool enabled = true;
    QString style = QStringLiteral("csDropDownList"); // csDropDown and csSimple accept typed text

    bool editable() const;
    bool operator==(const ComboBoxState &other) const = default;
};

// A library file holds one image per box, always in this order.
inline constexpr int libraryBoxCount = 8;
using LibraryBoxes = std::array<ComboBoxState, libraryBoxCount>;
enum LibraryBox {
    VresolutionBox = 0,
    VframeRateBox,
    VBitRateBox,
    VencoderBox,
    AencoderBox,
    AChannelBox,
    AsampleRateBox,
    ABitRateBox,
};
const QStringList &libraryBoxNames(); // "VresolutionCombox", ..., "ABitRateCombox"
inline const QString libraryBoxClass = QStringLiteral("TComboBox");

// The boxes as the settings dialog's design fills them, before any file is loaded.
LibraryBoxes settingsDesignBoxes();

// Items.Strings, ItemIndex, Text, Enabled and Style; every other property restores
// looks the program does not keep and is skipped.
bool isUsedComboProperty(const QString &propertyName);

// Sets on box what the image stores; what it does not store stays. As the box's own loading
// does, the selection is settled once all properties are read (writers put ItemIndex and
// Text before Items.Strings):
//  Items.Strings: the items; the selection goes (an editable box keeps its text).
//  ItemIndex: selects that item and shows its text (out of range: no selection, no text).
//  Text, unless ItemIndex selected an item: an editable box shows it (a selection stays
//        only if it shows the same text); a list box keeps a selection showing it (case
//        ignored), else selects the first item equal to it, case ignored, or nothing.
//  Enabled, Style: as stored.
// A used property of the wrong type gives "Invalid property value" and changes nothing.
std::optional<StreamError> applyComboImage(const ComponentImage &image, ComboBoxState &box);

// The image that restores box exactly: Style, Enabled (only when false), ItemIndex, Text
// and Items.Strings.
ComponentImage comboImage(const QString &componentName, const ComboBoxState &box);

// Reads a library file into the boxes, image by image; at the first error the boxes
// keep what the images before it set, and the error is returned.
std::optional<StreamError> loadProfileLibrary(const QString &path, LibraryBoxes &boxes);
std::optional<StreamError> loadProfileLibraryData(const QByteArray &data, LibraryBoxes &boxes);

// Writes the eight images of the boxes, replacing the file atomically.
WriteResult writeProfileLibrary(const QString &path, const LibraryBoxes &boxes);
std::optional<QByteArray> profileLibraryData(const LibraryBoxes &boxes, QString *error = nullptr);

} // namespace qeromux
