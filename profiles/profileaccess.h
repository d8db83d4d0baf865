#pragma once

#include "profiles/inifile.h"

#include <QString>
#include <QStringList>

namespace qeromux {

// The built-in profiles lead the profile list: the seventeen MPEG-4 ones, the four
// H.264 ones for the first players, then four sized-to-fit ones for today's phones,
// tablets and TVs. The user's profiles follow them.
inline constexpr int builtInProfileCount = 25;
const QStringList &builtInProfileNames(); // in list order

// Keys of a profile section.
namespace profilekey {
inline constexpr QLatin1String videoSize{"VideoSize"};
inline constexpr QLatin1String frameRate{"VFR"};
inline constexpr QLatin1String videoCodec{"VideoCodec"};
inline constexpr QLatin1String videoBitRateHigh{"VBRH"};
inline constexpr QLatin1String videoBitRateNormal{"VBRN"};
inline constexpr QLatin1String videoBitRateLow{"VBRL"};
inline constexpr QLatin1String sampleRate{"ASR"};
inline constexpr QLatin1String channels{"AC"};
inline constexpr QLatin1String audioCodec{"AudioCodec"};
inline constexpr QLatin1String audioBitRateHigh{"ABRH"};
inline constexpr QLatin1String audioBitRateNormal{"ABRN"};
inline constexpr QLatin1String audioBitRateLow{"ABRL"};
inline constexpr QLatin1String resolutionMulti{"ResolutionMuti"};
inline constexpr QLatin1String libraryFile{"filename"};
// A key older copies do not know and so ignore: "Fit" (sizeRuleFit) makes VideoSize a
// box the picture is scaled down into without bars, VFR a ceiling, and the video bit
// rates caps of a constant-quality encode. Absent or any other value: the zoom modes.
inline constexpr QLatin1String sizeRule{"SizeRule"};
inline constexpr QLatin1String chosenVideoBitRate{"VBR"};
inline constexpr QLatin1String chosenAudioBitRate{"ABR"};
} // namespace profilekey

// Defaults of the keys when read for a job.
namespace profiledefault {
inline constexpr QLatin1String frameRate{"Auto"};
inline constexpr QLatin1String videoBitRate{"1200 kbps"};
inline constexpr QLatin1String sampleRate{"44100 Hz"};
inline constexpr QLatin1String channels{"2 Channels Stereo"};
inline constexpr QLatin1String audioBitRate{"128 kbps"};
inline constexpr QLatin1String resolutionMulti{"F"};
} // namespace profiledefault

inline constexpr QLatin1String sizeRuleFit{"Fit"};

// Quality levels: position 0, 1, 2 of the quality lists.
inline const QStringList qualityNames = {QStringLiteral("High"), QStringLiteral("Normal"), QStringLiteral("Low")};
QString videoBitRateKey(int quality); // "VBRH", "VBRN", or "VBRL" for any other position
QString audioBitRateKey(int quality); // "ABRH", "ABRN", or "ABRL"

// The paths profile access needs (set once at start).
struct ProfileFiles
{
    QString appDir;
    QString configIniPath;      // appDir + "/Config/config.ini"
    QString userProfileIniPath; // profileDir + "/userprofile.ini"
};

// Index of the first name equal to name, letter case ignored; -1 when absent.
int profilePosition(const QStringList &profileNames, const QString &name);

// configIniPath for built-in positions (and -1), userProfileIniPath after them.
QString profileIndexPath(int position, const ProfileFiles &files);

// The output extension with its dot: from the dot after the first "(*." up to the
// character before the last one ("... (*.mp4)" gives ".mp4"). Empty when the name
// holds no "(*.".
QString profileExtension(const QString &name);

// One key of the profile's section in its index file.
QString readProfileValue(int position, const QString &name, const QString &key, const QString &defaultValue,
                         const ProfileFiles &files, int room = iniRoomShort);

// Where the profile's library file lies: appDir followed directly by the "filename" value
// for a built-in profile, the value itself for a user profile. Empty when the key is
// missing or empty (a path that names no file).
QString profileLibraryPath(int position, const QString &name, const ProfileFiles &files, int room = iniRoomShort);

struct ProfileSettings
{
    QString videoSize;
    QString frameRate;
    QString videoCodec;
    QString videoBitRate;
    QString sampleRate;
    QString channels;
    QString audioCodec;
    QString audioBitRate;
    QString sizeRule; // "Fit", or empty for the zoom modes
    bool operator==(const ProfileSettings &other) const = default;
};

// The eight values a job takes from a profile and its size rule, read with room for 99 characters; the
// bit rates are those of the given quality positions. Values are not cut to field widths.
ProfileSettings readProfileSettings(const QString &name, int videoQuality, int audioQuality, int position,
                                    const ProfileFiles &files);

// The number of a bit-rate text: its characters before the one that precedes "kbps"
// ("1200 kbps" gives 1200, "1200kbps" gives 120). Throws ConvertError
// ("'%s' is not a valid integer value") when there is no such number.
int bitRateNumber(const QString &bitRate);

// "High", "Normal" or "Low" as bitRate's number is above, equal to or below normalPreset's.
// Throws ConvertError like bitRateNumber (bitRate is converted first).
QString qualityForBitRate(const QString &bitRate, const QString &normalPreset);

} // namespace qeromux
