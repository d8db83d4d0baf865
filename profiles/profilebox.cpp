/*
 * Shows profiles in groups while the rest of the program goes on counting them in stored order.
 * Each row keeps its stored position in positionRole, with -1 for a header, and the methods
 * translate between rows and positions through it. When a header becomes current, the change
 * signal moves the selection on to the next profile.
 */
#include "profiles/profilebox.h"

#include "profiles/profilegroups.h"

#include <QStandardItemModel>

#include <map>

namespace qeromux {

namespace {
constexpr int positionRole = Qt::UserRole;
}

ProfileBox::ProfileBox(QWidget *parent) : ElidingComboBox(parent)
{
    // The keys and the wheel pass over the headers by themselves; a typed letter
    // may land on one, and then the profile after it is taken.
    connect(this, &QComboBox::currentIndexChanged, this, &ProfileBox::stepOffHeader);
}

void ProfileBox::setProfileNames(const QStringList &names)
{
    clear();
    // Needs the QStandardItemModel that a QComboBox creates by default; another model would make
    // this null.
    auto *items = qobject_cast<QStandardItemModel *>(model());
    for (const ProfileListLine &line : groupedProfileLines(names)) {
        auto *item = new QStandardItem(line.text);
        item->setData(line.position, positionRole);
        if (line.isHeader()) {
            item->setFlags(Qt::NoItemFlags);
            QFont bold = font();
            bold.setBold(true);
            item->setFont(bold);
        }
        items->appendRow(item);
    }
    // This is stored position 0, not row 0, which holds a header.
    showPosition(0);
}

QStringList ProfileBox::profileNames() const
{
    // The map sorts by position, which undoes the grouping.
    std::map<int, QString> byPosition;
    for (int row = 0; row < count(); ++row) {
        if (const int position = positionAt(row); position >= 0)
            byPosition.emplace(position, itemText(row));
    }
    QStringList names;
    for (const auto &[position, name] : byPosition)
        names << name;
    return names;
}

int ProfileBox::positionShown() const
{
    return positionAt(currentIndex());
}

void ProfileBox::showPosition(int position)
{
    // Headers carry -1 too, so looking up -1 would select the first header.
    setCurrentIndex(position < 0 ? -1 : rowOf(position));
}

int ProfileBox::rowOf(int position) const
{
    return findData(position, positionRole);
}

int ProfileBox::positionAt(int row) const
{
    // Without this check an invalid row would give an empty variant, whose toInt() is 0, a real
    // position.
    if (row < 0 || row >= count())
        return -1;
    return itemData(row, positionRole).toInt();
}

void ProfileBox::stepOffHeader(int row)
{
    if (row < 0 || positionAt(row) >= 0)
        return;
    for (int next = row + 1; next < count(); ++next) {
        if (positionAt(next) >= 0) {
            // This emits the signal again; the nested call returns at once because the row is a
            // profile.
            setCurrentIndex(next);
            return;
        }
    }
}

} // namespace qeromux
