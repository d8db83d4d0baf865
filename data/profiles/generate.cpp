// Writes Config/config.ini and the built-in profile library files of the program folder
// from builtin-profiles.json, checking that every list keeps to the settings dialog's
// design lists and that every preset is one of its profile's choices.
#include "profiles/profileaccess.h"
#include "profiles/profilelibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

#include <cstdio>

using namespace qeromux;

namespace {

// Carries the reason for giving up from any depth of the checks to main, which prints it as one
// line on stderr and ends with status 1.
struct Failure
{
    QString message;
};

[[noreturn]] void fail(const QString &message)
{
    throw Failure{message};
}

// An absent key gives an undefined value, which is not a string either, so a missing entry and a
// number written without quotes both end here with a message. An empty text passes; callers that
// can't take one check for it themselves.
QString text(const QJsonObject &object, const QString &key, const QString &where)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        fail(QStringLiteral("%1: \"%2\" must be a text").arg(where, key));
    return value.toString();
}

// The choices of one player: each list a part of the design list, in design order.
LibraryBoxes playerBoxes(const QJsonObject &player, const QString &where)
{
    // Starts from the design boxes because the loop needs their lists to check against; each list
    // is then replaced by the player's own part of it.
    LibraryBoxes boxes = settingsDesignBoxes();
    for (int i = 0; i < libraryBoxCount; ++i) {
        const QString boxName = libraryBoxNames().at(i);
        const QJsonValue list = player.value(boxName);
        if (!list.isArray() || list.toArray().isEmpty())
            fail(QStringLiteral("%1: \"%2\" must be a list of choices").arg(where, boxName));
        QStringList items;
        // Starting at -1 lets the first entry match design position 0. An unknown entry is found
        // at -1, so the one comparison below rejects unknown, repeated and misplaced entries
        // alike. With the design list A, B, C, the list A, C gives 0 then 2 and passes, while C, A
        // gives 2 then 0 and fails at A.
        qsizetype designPosition = -1;
        for (const QJsonValue &entry : list.toArray()) {
            const qsizetype found = boxes[i].items.indexOf(entry.toString());
            if (!entry.isString() || found <= designPosition)
                fail(QStringLiteral("%1: \"%2\" of %3 is not a design choice in design order")
                         .arg(where, entry.toString(), boxName));
            designPosition = found;
            items.append(entry.toString());
        }
        boxes[i].items = items;
        // The index and text of the design box belong to the full list and mean nothing in the
        // shortened one, so the box is left without a selection until select() makes one.
        boxes[i].itemIndex = -1;
        boxes[i].text.clear();
    }
    return boxes;
}

// Sets the index and the text together so the two agree. An editable box may hold a value outside
// its list: it then keeps index -1 and carries the value as text. In a box that isn't editable the
// same value is an error.
void select(ComboBoxState &box, const QString &value, const QString &where)
{
    box.itemIndex = int(box.items.indexOf(value));
    if (box.itemIndex < 0 && !box.editable())
        fail(QStringLiteral("%1: \"%2\" is not among the choices %3").arg(where, value, box.items.join(QStringLiteral(", "))));
    box.text = value;
}

// Builds and checks everything in memory first and writes at the end, so a mistake in the JSON is
// reported before any folder or file is touched.
void generate(const QString &sourcePath, const QString &appDir)
{
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot open %1: %2").arg(sourcePath, source.errorString()));
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(source.readAll(), &parseError);
    if (json.isNull())
        fail(QStringLiteral("%1: %2 at offset %3").arg(sourcePath, parseError.errorString()).arg(parseError.offset));
    const QJsonObject root = json.object();
    // Joined to appDir without a separator, so the value has to bring its own leading slash.
    const QString libraryFolder = text(root, QStringLiteral("libraryFolder"), sourcePath);

    // Every player is checked here, even one that no profile uses. Without a "players" object the
    // map stays empty and the first profile fails as having an unknown player.
    QMap<QString, LibraryBoxes> players;
    const QJsonObject playerObjects = root.value(QStringLiteral("players")).toObject();
    for (auto it = playerObjects.begin(); it != playerObjects.end(); ++it)
        players.insert(it.key(), playerBoxes(it.value().toObject(), QStringLiteral("player ") + it.key()));

    const QJsonArray profiles = root.value(QStringLiteral("profiles")).toArray();
    // The loop below runs over the listed profiles, so without this check a short list would pass
    // and leave profiles out.
    if (profiles.size() != builtInProfileCount)
        fail(QStringLiteral("%1 profiles are listed; there must be %2").arg(profiles.size()).arg(builtInProfileCount));

    IniDocument ini = IniDocument::fromBytes(
        "; Built-in profiles of Qeromux, generated from data/profiles/builtin-profiles.json.\r\n"
        "; Edit that file, not this one.\r\n");
    QList<QPair<QString, LibraryBoxes>> libraries;
    const QList<QString> iniKeys = {profilekey::videoSize, profilekey::frameRate, profilekey::videoCodec,
                                    profilekey::videoBitRateHigh, profilekey::videoBitRateNormal, profilekey::videoBitRateLow,
                                    profilekey::sampleRate, profilekey::channels, profilekey::audioCodec,
                                    profilekey::audioBitRateHigh, profilekey::audioBitRateNormal, profilekey::audioBitRateLow,
                                    profilekey::resolutionMulti};
    for (qsizetype position = 0; position < profiles.size(); ++position) {
        const QJsonObject profile = profiles.at(position).toObject();
        const QString name = text(profile, QStringLiteral("name"), QStringLiteral("profile %1").arg(position));
        // Profiles are matched by position as well as by name, so swapping two of them in the JSON
        // fails even when both names are known.
        if (name != builtInProfileNames().at(position))
            fail(QStringLiteral("profile %1 is \"%2\"; the list expects \"%3\"").arg(position).arg(name, builtInProfileNames().at(position)));
        const QString file = text(profile, QStringLiteral("file"), name);
        // The name is appended to the library folder. Refusing a slash and a leading dot keeps
        // names such as "../x" from leading out of that folder.
        if (file.isEmpty() || file.contains(QLatin1Char('/')) || file.startsWith(QLatin1Char('.')))
            fail(QStringLiteral("%1: \"file\" must be a plain file name").arg(name));
        const QString playerName = text(profile, QStringLiteral("player"), name);
        if (!players.contains(playerName))
            fail(QStringLiteral("%1: unknown player \"%2\"").arg(name, playerName));

        for (const QString &key : iniKeys) {
            if (WriteResult written = ini.setValue(name, key, text(profile, key, name)); !written)
                fail(written.error);
        }
        // Only the profiles that have a size rule carry the key, so the sections of the
        // others stay as older copies wrote them.
        if (profile.contains(profilekey::sizeRule)) {
            const QString rule = text(profile, profilekey::sizeRule, name);
            if (rule != sizeRuleFit)
                fail(QStringLiteral("%1: \"%2\" must be \"%3\"").arg(name, QString(profilekey::sizeRule), QString(sizeRuleFit)));
            if (WriteResult written = ini.setValue(name, profilekey::sizeRule, rule); !written)
                fail(written.error);
        }
        const QString libraryValue = libraryFolder + QLatin1Char('/') + file;
        if (WriteResult written = ini.setValue(name, profilekey::libraryFile, libraryValue); !written)
            fail(written.error);

        // A copy for this profile alone: several profiles may name the same player, and the
        // selections made below must not carry over from one to the next.
        LibraryBoxes boxes = players.value(playerName);
        const auto choose = [&](LibraryBox box, const QString &key) {
            select(boxes[box], text(profile, key, name), name + QStringLiteral(", ") + key);
        };
        // The presets of the other levels must be choices too, or the dialog could not show them.
        for (const QString &key : {QString(profilekey::videoBitRateHigh), QString(profilekey::videoBitRateLow)})
            choose(VBitRateBox, key);
        for (const QString &key : {QString(profilekey::audioBitRateHigh), QString(profilekey::audioBitRateLow)})
            choose(ABitRateBox, key);
        choose(VresolutionBox, profilekey::videoSize);
        choose(VframeRateBox, profilekey::frameRate);
        // Has to follow the high and low rates. Each call overwrites the selection of the box, so
        // the last one, the normal rate, is what the library file keeps; the earlier calls serve
        // as checks. The audio rate below works the same way.
        choose(VBitRateBox, profilekey::videoBitRateNormal);
        choose(VencoderBox, profilekey::videoCodec);
        choose(AencoderBox, profilekey::audioCodec);
        choose(AChannelBox, profilekey::channels);
        choose(AsampleRateBox, profilekey::sampleRate);
        choose(ABitRateBox, profilekey::audioBitRateNormal);
        // Only profiles that let the user pick the frame size leave its box open.
        boxes[VresolutionBox].enabled = text(profile, profilekey::resolutionMulti, name) == QLatin1String("T");
        // The library is written under appDir, while the ini entry holds the path without it, so
        // the entry stays valid when the program folder moves.
        libraries.append({appDir + libraryValue, boxes});
    }

    const QString configDir = appDir + QStringLiteral("/Config");
    if (!QDir().mkpath(appDir + libraryFolder) || !QDir().mkpath(configDir))
        fail(QStringLiteral("cannot create %1").arg(appDir + libraryFolder));
    // config.ini follows after this loop, so it is replaced only once the libraries it names have
    // been written.
    for (const auto &[path, boxes] : libraries) {
        if (WriteResult written = writeProfileLibrary(path, boxes); !written)
            fail(written.error);
    }
    if (WriteResult written = saveFileAtomically(configDir + QStringLiteral("/config.ini"), ini.toBytes()); !written)
        fail(written.error);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // The program's own name counts as the first argument. Wrong usage returns 2, a failed run 1,
    // so a build script can tell them apart.
    if (args.size() != 3) {
        std::fprintf(stderr, "Usage: qeromux-profile-data SOURCE.json PROGRAM_FOLDER\n");
        return 2;
    }
    try {
        generate(args.at(1), args.at(2));
    } catch (const Failure &failure) {
        std::fprintf(stderr, "qeromux-profile-data: %s\n", qPrintable(failure.message));
        return 1;
    }
    return 0;
}
