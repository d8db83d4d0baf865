#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace qeromux {

// The name a screen reader gives a control, taken from the label that stands
// before it: mnemonics, colons and the design's odd spacing go, and the words
// after the first read in sentence case ("After  Done :" reads "After done").
QString nameFromLabelText(const QString &labelText);

// The label names the control: a click on the label or its mnemonic focuses the
// control, and a screen reader calls the control by the label's words, or by
// name when one is given (two boxes under the same label in different groups).
void nameFromLabel(QWidget *control, QLabel *label, const QString &name = {});

// Names a control that has no label of its own (a list, a slider).
void nameControl(QWidget *control, const QString &name);

// Makes combo boxes answer their name rather than their current item. A box
// seen by a screen reader before this keeps Qt's answer, so the program calls
// it before it builds a window; naming a control calls it too.
void installControlNames();

} // namespace qeromux
