/*
 * Turns the name typed in a save dialog into a user profile on disk. The helpers derive the
 * profile's full name and its library path from the typed text, and profileNameRefusal checks both
 * against the limits of the file system and the index. saveUserProfile checks no name itself: it
 * takes the finished names and path in UserProfileSave, collects all values, writes the library
 * file and then the section in the user index.
 */
#include "profiles/userprofilesave.h"

#include <QDir>

namespace qeromux {

namespace {

// The longest name a file can bear here, in bytes of its UTF-8 form.
constexpr qsizetype maxFileNameBytes = 255;

// Looks for the Unicode category Cc, such as tab, line break or U+007F; invisible format
// characters such as U+200D do not count.
bool holdsControlCharacter(const QString &text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

} // namespace

QString profileNameTail(const QString &profileName)
{
    // The first "(*." counts: "Phone (*.mp4)" is cut at index 6 and gives "(*.mp4)".
    const qsizetype at = profileName.indexOf(QLatin1String("(*."));
    return at < 0 ? QString() : profileName.mid(at);
}

QString userProfileName(const QString &typed, const QString &sourceProfileName)
{
    const QString name = typed.trimmed();
    const QString tail = profileNameTail(sourceProfileName);
    // "Mine" saved from "Phone (*.mp4)" becomes "Mine (*.mp4)".
    return tail.isEmpty() ? name : name + QLatin1Char(' ') + tail;
}

QString userLibraryPath(const QString &profileDir, const QString &typed)
{
    QString folder = profileDir;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + typed.trimmed();
}

QString profileNameRefusal(const QString &typed, const QString &newName, const QStringList &profileNames,
                           const QString &profileDir, const QStringList &reservedFileNames)
{
    // Only the first builtInProfileCount names are protected, so a user profile's own name passes
    // and can be saved again. The qMin keeps at() in range when the list is shorter. The full name
    // with its tail is compared here, while the checks below take the typed name, which becomes
    // the file name.
    for (qsizetype i = 0; i < qMin<qsizetype>(builtInProfileCount, profileNames.size()); ++i) {
        if (profileNames.at(i).compare(newName, Qt::CaseInsensitive) == 0)
            return builtInNameRefused;
    }
    const QString name = typed.trimmed();
    // A slash would put the library file in another folder.
    if (name.contains(QLatin1Char('/')))
        return QStringLiteral("A profile name cannot hold \"/\", please use another name.");
    // This also covers "." and "..", which name folders. Because the name is trimmed first, blanks
    // before the dot do not hide it.
    if (name.startsWith(QLatin1Char('.')))
        return QStringLiteral("A profile name cannot begin with \".\", please use another name.");
    if (holdsControlCharacter(name))
        return QStringLiteral("A profile name cannot hold control characters, please use another name.");
    // The first limit counts bytes, the second UTF-16 units of the whole path. 128 letters "é"
    // take 256 bytes and are refused, though they are only 128 characters; a long profileDir
    // leaves less room for the name.
    if (name.toUtf8().size() > maxFileNameBytes || userLibraryPath(profileDir, name).size() > iniRoomLong)
        return QStringLiteral("This profile name is too long, please use a shorter name.");
    for (const QString &reserved : reservedFileNames) {
        if (name.compare(reserved, Qt::CaseInsensitive) == 0)
            return QStringLiteral("\"%1\" is a file Qeromux keeps in the profile folder, please use another name.").arg(name);
    }
    return QString();
}

QList<std::pair<QString, QString>> userProfileKeys(const UserProfileSave &save)
{
    // The position decides which index file holds the source section; one load serves all copied
    // keys.
    const IniDocument source = IniDocument::load(profileIndexPath(save.sourcePosition, save.files));
    const auto copied = [&](const QString &key, const QString &defaultValue = QString()) {
        return std::pair<QString, QString>{key, source.value(save.sourceName, key, defaultValue, iniRoomShort)};
    };
    const auto shown = [&](const QString &key, LibraryBox box) {
        return std::pair<QString, QString>{key, save.boxes[box].text};
    };
    // The bit rate boxes are each read twice, so "768" in VBitRateBox is stored both as the Normal
    // preset and as the chosen rate.
    QList<std::pair<QString, QString>> keys{
        copied(profilekey::videoBitRateHigh),
        // Normal quality converts at the rates chosen in the dialog.
        shown(profilekey::videoBitRateNormal, VBitRateBox),
        copied(profilekey::videoBitRateLow),
        copied(profilekey::audioBitRateHigh),
        shown(profilekey::audioBitRateNormal, ABitRateBox),
        copied(profilekey::audioBitRateLow),
        shown(profilekey::videoSize, VresolutionBox),
        shown(profilekey::frameRate, VframeRateBox),
        shown(profilekey::videoCodec, VencoderBox),
        shown(profilekey::chosenVideoBitRate, VBitRateBox),
        shown(profilekey::audioCodec, AencoderBox),
        shown(profilekey::chosenAudioBitRate, ABitRateBox),
        shown(profilekey::channels, AChannelBox),
        shown(profilekey::sampleRate, AsampleRateBox),
        copied(profilekey::resolutionMulti, profiledefault::resolutionMulti),
        {QString(profilekey::libraryFile), save.libraryPath},
    };
    // Only a profile with a size rule passes it on, so a profile saved from an older one
    // is written as before.
    if (const auto rule = copied(profilekey::sizeRule); !rule.second.isEmpty())
        keys.append(rule);
    return keys;
}

WriteResult saveUserProfile(const UserProfileSave &save)
{
    // Read the copied keys first: the source may be a section of the file written below.
    const auto keys = userProfileKeys(save);
    // The library comes first so that no index section names a library file that failed to be
    // written.
    if (WriteResult written = writeProfileLibrary(save.libraryPath, save.boxes); !written)
        return written;
    // The section goes to the user index even when the source profile was read from another file.
    const QString &index = save.files.userProfileIniPath;
    for (const auto &[key, value] : keys) {
        if (WriteResult written = writeIniString(index, save.newName, key, value); !written) {
            return WriteResult::failure(QStringLiteral("The profile \"%1\" could not be written to \"%2\": %3")
                                            .arg(save.newName, QDir::toNativeSeparators(index), written.error));
        }
    }
    return WriteResult::success();
}

} // namespace qeromux
