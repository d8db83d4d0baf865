#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace qeromux {

// One line of the profile list as the box shows it: the header of a group, which
// cannot be chosen, or a profile named by its position in the stored list.
struct ProfileListLine
{
    QString text;
    int position = -1; // -1: a header

    bool isHeader() const { return position < 0; }
    friend bool operator==(const ProfileListLine &, const ProfileListLine &) = default;
};

// The header of the group the profile at a stored position belongs to; the
// user's own profiles, after the built-in ones, are "Custom".
QString profileGroupOf(int position);

// The profiles in stored order as the box shows them: grouped by player, today's
// iPhone and iPad first, each group under its header and in stored order within
// it. A group without a profile has no header.
QList<ProfileListLine> groupedProfileLines(const QStringList &names);

} // namespace qeromux
