// qeromux-profile: shows a profile library file as text and builds one from text.
#include "profiles/componenttext.h"
#include "profiles/inifile.h"
#include "profiles/profilelibrary.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>

using namespace qeromux;

namespace {

constexpr qint64 maxInputSize = 64 * 1024 * 1024;

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

// Status 2 marks a wrong command line; 1 is for a file that could not be read, parsed or written.
int usage()
{
    err() << "Usage: qeromux-profile dump FILE\n"
             "       qeromux-profile build TEXT FILE\n"
             "dump prints the component images of a profile library file as text;\n"
             "build writes a library file from such a text.\n";
    return 2;
}

std::optional<QByteArray> readInput(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        err() << "qeromux-profile: cannot open " << path << ": " << file.errorString() << '\n';
        return std::nullopt;
    }
    // One byte more than allowed is asked for, which tells a file of exactly 67108864 bytes,
    // accepted, from a larger one without reading the larger one whole.
    const QByteArray data = file.read(maxInputSize + 1);
    if (data.size() > maxInputSize) {
        err() << "qeromux-profile: " << path << " is larger than " << maxInputSize << " bytes\n";
        return std::nullopt;
    }
    return data;
}

// Prints the images read before an error as well, then returns 1, so a damaged file can still be
// looked at. A wrong number of images is noted in the text and does not change the status.
int dump(const QString &path)
{
    const auto data = readInput(path);
    if (!data)
        return 1;
    const ImagesReadResult read = readComponentImages(*data);
    out() << "# " << path << ": " << read.images.size() << " component image(s)";
    if (read.images.size() != libraryBoxCount)
        out() << "; a profile library file holds " << libraryBoxCount;
    out() << "\n# properties marked \"skipped\" are kept in the file but not used by Qeromux\n";
    out() << componentImagesToText(read.images, [](const QString &name) { return !isUsedComboProperty(name); });
    // Both streams buffer their text, so the dump is flushed first to stand before the error when
    // they share a terminal.
    out().flush();
    if (read.error) {
        err() << "qeromux-profile: " << path << ": " << read.error->message << " (at byte " << read.error->offset
              << ")\n";
        return 1;
    }
    return 0;
}

// Works in three steps, parse, encode and save; filePath is not touched until the first two have
// succeeded, so a mistake in the text leaves an existing file alone.
int build(const QString &textPath, const QString &filePath)
{
    const auto data = readInput(textPath);
    if (!data)
        return 1;
    const ImagesFromText parsed = componentImagesFromText(QString::fromUtf8(*data));
    if (parsed.error) {
        err() << textPath << ':' << parsed.error->line << ": " << parsed.error->message << '\n';
        return 1;
    }
    QString error;
    const auto bytes = writeComponentImages(parsed.images, &error);
    if (!bytes) {
        err() << "qeromux-profile: " << error << '\n';
        return 1;
    }
    if (const WriteResult written = saveFileAtomically(filePath, *bytes); !written) {
        err() << "qeromux-profile: " << written.error << '\n';
        return 1;
    }
    // A different count, say 3, is no failure: the file is already written and the status stays 0.
    if (parsed.images.size() != libraryBoxCount)
        err() << "qeromux-profile: note: wrote " << parsed.images.size() << " image(s); Qeromux reads "
              << libraryBoxCount << " from a profile library file\n";
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Taken from Qt, not argv: on Windows the list comes from the native command line and keeps
    // file names the local code page lacks.
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() == 2 && args.at(0) == QLatin1String("dump"))
        return dump(args.at(1));
    if (args.size() == 3 && args.at(0) == QLatin1String("build"))
        return build(args.at(1), args.at(2));
    return usage();
}
