#pragma once

#include "ui/elidingcombobox.h"

#include <QStringList>

namespace qeromux {

// The profile list of the main window: the profiles grouped under headers that
// cannot be chosen (groupedProfileLines). Each line carries the profile's position
// in the stored list, the position every file and every other list knows it by;
// the rows of the box are only where it shows them.
class ProfileBox : public ElidingComboBox
{
    Q_OBJECT
public:
    explicit ProfileBox(QWidget *parent = nullptr);

    // Fills the box with the profiles in stored order and shows position 0.
    void setProfileNames(const QStringList &names);
    // The profiles in stored order.
    QStringList profileNames() const;
    // The stored position of the profile shown; -1 when none is.
    int positionShown() const;
    // Shows the profile at a stored position, as code does it (no handler runs);
    // -1 or a position not in the list shows none.
    void showPosition(int position);

private:
    int rowOf(int position) const;
    int positionAt(int row) const;
    void stepOffHeader(int row);
};

} // namespace qeromux
