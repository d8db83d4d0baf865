#include "profiles/profilegroups.h"

#include "profiles/profileaccess.h"

#include <array>

namespace qeromux {

namespace {

enum Group { Today, OlderIPhone, IPod, IPodNano, Custom, GroupCount };

const std::array<QString, GroupCount> &groupHeaders()
{
    static const std::array<QString, GroupCount> headers{
        QStringLiteral("iPhone and iPad today"), QStringLiteral("iPhone (older)"),
        QStringLiteral("iPod classic, video and touch"), QStringLiteral("iPod nano"), QStringLiteral("Custom")};
    return headers;
}

// The group of each built-in profile, in stored order (builtInProfileNames).
constexpr std::array<Group, builtInProfileCount> builtInGroups{
    IPod,        IPod,        IPod,     // iPod MPEG-4 320x240, Mini 320x240, 640x480
    IPodNano,    IPodNano,    IPodNano, // iPod nano MPEG-4 ...
    IPod,        IPod,        IPod,        IPod, // iPod touch MPEG-4 ...
    IPod,        IPod,                           // iPod Video2 For TV, Custom iPod Video
    OlderIPhone, OlderIPhone, OlderIPhone, OlderIPhone, OlderIPhone, // iPhone MPEG-4 ..., Custom iPhone Video
    IPod,        IPod,                           // iPod H.264 320x240, 640x480
    OlderIPhone, OlderIPhone,                    // iPhone H.264 480x320, Wide Screen
    Today,       Today,       Today,             // iPhone/iPad H.264 720p, 1080p, HEVC 1080p
    Today,                                       // iPhone/iPad HEVC 1080p HDR
};

Group groupOf(int position)
{
    return position >= 0 && position < builtInProfileCount ? builtInGroups.at(size_t(position)) : Custom;
}

} // namespace

QString profileGroupOf(int position)
{
    return groupHeaders().at(groupOf(position));
}

QList<ProfileListLine> groupedProfileLines(const QStringList &names)
{
    std::array<QList<ProfileListLine>, GroupCount> groups;
    for (int position = 0; position < names.size(); ++position)
        groups.at(groupOf(position)) << ProfileListLine{names.at(position), position};
    QList<ProfileListLine> lines;
    for (int group = 0; group < GroupCount; ++group) {
        if (groups.at(group).isEmpty())
            continue;
        lines << ProfileListLine{groupHeaders().at(group)};
        lines << groups.at(group);
    }
    return lines;
}

} // namespace qeromux
