/*
 * Finds and reads the settings of a profile in ini files, where each profile is a section under
 * its own name. A profile's position in the list decides which file holds it: positions below
 * builtInProfileCount use the config file, later ones the user's file. Position and name therefore
 * have to belong to the same profile in each call. The output extension is taken from the name
 * itself, and bit-rate texts are turned into numbers to tell which quality level they amount to.
 */
#include "profiles/profileaccess.h"

#include "tools/converterror.h"

namespace qeromux {

const QStringList &builtInProfileNames()
{
    // The order is the stored position, and the number of names has to equal builtInProfileCount.
    // With one name more or less, the first user profile would no longer start at position 25 and
    // profileIndexPath would pick the wrong file for the profiles at the border.
    static const QStringList names = {
        QStringLiteral("iPod MPEG-4 320x240 (*.mp4)"),
        QStringLiteral("iPod MPEG-4 Mini 320x240 (*.mp4)"),
        QStringLiteral("iPod MPEG-4 640x480 (*.mp4)"),
        QStringLiteral("iPod nano MPEG-4 320x240 (*.mp4)"),
        QStringLiteral("iPod nano MPEG-4 Mini 320x240 (*.mp4)"),
        QStringLiteral("iPod nano MPEG-4 640x480 (*.mp4)"),
        QStringLiteral("iPod touch MPEG-4 (*.mp4)"),
        QStringLiteral("iPod touch MPEG-4 480P (*.mp4)"),
        QStringLiteral("iPod touch MPEG-4 Wide Screen (*.mp4)"),
        QStringLiteral("iPod touch MPEG-4 320x240 (*.mp4)"),
        QStringLiteral("iPod Video2 For TV (*.mp4)"),
        QStringLiteral("Custom iPod Video (*.mp4)"),
        QStringLiteral("iPhone MPEG-4 480x320 (*.mp4)"),
        QStringLiteral("iPhone MPEG-4 480P (*.mp4)"),
        QStringLiteral("iPhone MPEG-4 Wide Screen (*.mp4)"),
        QStringLiteral("iPhone MPEG-4 320x240 (*.mp4)"),
        QStringLiteral("Custom iPhone Video (*.mp4)"),
        QStringLiteral("iPod H.264 320x240 (*.mp4)"),
        QStringLiteral("iPod H.264 640x480 (*.mp4)"),
        QStringLiteral("iPhone H.264 480x320 (*.mp4)"),
        QStringLiteral("iPhone H.264 Wide Screen (*.mp4)"),
        QStringLiteral("iPhone/iPad H.264 720p (*.mp4)"),
        QStringLiteral("iPhone/iPad H.264 1080p (*.mp4)"),
        QStringLiteral("iPhone/iPad HEVC 1080p (*.mp4)"),
        QStringLiteral("iPhone/iPad HEVC 1080p HDR (*.mp4)"),
    };
    return names;
}

QString videoBitRateKey(int quality)
{
    // A box with no selection has index -1 and so reads the low rate.
    return quality == 0 ? QString(profilekey::videoBitRateHigh)
        : quality == 1  ? QString(profilekey::videoBitRateNormal)
                        : QString(profilekey::videoBitRateLow);
}

QString audioBitRateKey(int quality)
{
    return quality == 0 ? QString(profilekey::audioBitRateHigh)
        : quality == 1  ? QString(profilekey::audioBitRateNormal)
                        : QString(profilekey::audioBitRateLow);
}

int profilePosition(const QStringList &profileNames, const QString &name)
{
    // The first match wins: in a list that starts with the built-in names, a user profile whose
    // name differs from one of them only in case resolves to the built-in one.
    for (qsizetype i = 0; i < profileNames.size(); ++i) {
        if (profileNames.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

QString profileIndexPath(int position, const ProfileFiles &files)
{
    return position >= builtInProfileCount ? files.userProfileIniPath : files.configIniPath;
}

QString profileExtension(const QString &name)
{
    const qsizetype found = name.indexOf(QLatin1String("(*."));
    if (found < 0)
        return QString(); // no mask, no extension
    const qsizetype p = found + 1; // counted from 1
    // For "iPod touch MPEG-4 (*.mp4)", 25 characters long, found is 18 and p is 19, so this takes
    // 25 - 19 - 2 = 4 characters from index 20: ".mp4". The last character is dropped unseen, so
    // the mask has to end the name.
    return name.mid(p + 1, name.size() - p - 2);
}

QString readProfileValue(int position, const QString &name, const QString &key, const QString &defaultValue,
                         const ProfileFiles &files, int room)
{
    return readIniString(profileIndexPath(position, files), name, key, defaultValue, room);
}

QString profileLibraryPath(int position, const QString &name, const ProfileFiles &files, int room)
{
    const QString value = readProfileValue(position, name, profilekey::libraryFile, QString(), files, room);
    // Checked before the folder is put in front; otherwise a missing key would give the
    // application folder as the library file.
    if (value.isEmpty())
        return QString();
    return position >= builtInProfileCount ? value : files.appDir + value;
}

ProfileSettings readProfileSettings(const QString &name, int videoQuality, int audioQuality, int position,
                                    const ProfileFiles &files)
{
    // One parse of the file for all eight values; it is read anew at every call.
    const IniDocument ini = IniDocument::load(profileIndexPath(position, files));
    // A missing size, codec or size rule comes back empty, while rates and channels fall back to
    // profiledefault.
    const auto read = [&](const QString &key, const QString &defaultValue) {
        return ini.value(name, key, defaultValue, iniRoomShort);
    };
    ProfileSettings settings;
    settings.videoSize = read(profilekey::videoSize, QString());
    settings.frameRate = read(profilekey::frameRate, profiledefault::frameRate);
    settings.videoCodec = read(profilekey::videoCodec, QString());
    settings.videoBitRate = read(videoBitRateKey(videoQuality), profiledefault::videoBitRate);
    settings.sampleRate = read(profilekey::sampleRate, profiledefault::sampleRate);
    settings.channels = read(profilekey::channels, profiledefault::channels);
    settings.audioCodec = read(profilekey::audioCodec, QString());
    settings.audioBitRate = read(audioBitRateKey(audioQuality), profiledefault::audioBitRate);
    settings.sizeRule = read(profilekey::sizeRule, QString());
    return settings;
}

int bitRateNumber(const QString &bitRate)
{
    // Everything before the character in front of "kbps"; without "kbps" nothing.
    const qsizetype unit = bitRate.indexOf(QLatin1String("kbps"));
    // In "1200 kbps" the unit starts at 5, so 4 characters remain: "1200". The lower bound covers
    // a text that starts with "kbps", where unit - 1 would be -1 and left() would return the whole
    // text. The search heeds letter case, so "1200 Kbps" counts as having no unit.
    const qsizetype length = unit < 0 ? 0 : qMax<qsizetype>(0, unit - 1);
    return strToInt(bitRate.left(length));
}

QString qualityForBitRate(const QString &bitRate, const QString &normalPreset)
{
    const int chosen = bitRateNumber(bitRate);
    const int normal = bitRateNumber(normalPreset);
    // Against a normal preset of "1200 kbps", "1500 kbps" is High, "1200 kbps" Normal and "1000
    // kbps" Low.
    return chosen > normal ? qualityNames.at(0) : chosen == normal ? qualityNames.at(1) : qualityNames.at(2);
}

} // namespace qeromux
