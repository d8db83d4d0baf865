// The Debian package that "make package" builds: its control fields, its files,
// the documents Debian asks for, its maintainer scripts, its desktop entry and
// AppStream metadata as the validators see them, lintian's findings, and the
// packaged (stripped) encoder converting a clip.

#include "tests/common/testclips.h"

#include <QtTest>

namespace {

// What a finished or failed run leaves behind. An exit code of -1 stands for a program that was
// not found, did not end in time or crashed, so comparing with 0 covers those cases too.
struct Output
{
    int exitCode = -1;
    QString text;
};

// Runs a program to its end and returns its exit code with all it printed. The program is looked
// up on the PATH or taken as a path, which is how the unpacked encoder is started. In the failure
// cases the text says what happened, so tests can show it as their message.
Output run(const QString &program, const QStringList &args, const QString &folder = {}, int timeoutMs = 60000)
{
    // A missing program is a failed run, never a start that waits in vain.
    if (QStandardPaths::findExecutable(program).isEmpty() && !QFileInfo(program).isExecutable())
        return {-1, QStringLiteral("%1 is not installed").arg(program)};
    QProcess p;
    // Standard error is merged into the text because the validators, man and lintian may report
    // there, and the tests search a single text.
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!folder.isEmpty())
        p.setWorkingDirectory(folder);
    p.start(program, args);
    // On a timeout the function returns with the process still running; the destructor of QProcess
    // then kills it and waits for it.
    if (!p.waitForFinished(timeoutMs))
        return {-1, QStringLiteral("%1 did not end").arg(program)};
    // The exit code means nothing after a crash, so the exit status is asked first.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

} // namespace

// Builds the package once in initTestCase() and lets the other tests examine the result. They only
// read the members set there, so they do not depend on each other's order. QtTest runs none of
// them when initTestCase() fails, and calls it before the data functions. The temporary folder
// holds the package, its unpacked files, its control files and the converted clip, and goes away
// with the object.
class TestPackage : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Full path of the built package, set once cpack has succeeded.
    QString m_deb;
    QStringList m_files; // "./usr/bin/qeromux -> ../lib/qeromux/qeromux" for a link
    QString m_root;      // the package unpacked

    // Asked for a single field, dpkg-deb prints the bare value without the field's name; trimming
    // takes off the line end.
    QString field(const QString &name) const { return run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), m_deb, name}).text.trimmed(); }

    // A file of the package that Debian compresses, as its reader sees it.
    QString unzipped(const QString &path) const
    {
        // The path begins with a slash and is relative to the unpacked package. When gzip fails
        // the result is empty, and splitting that still gives one empty line, so callers may ask
        // for the first line.
        const Output text = run(QStringLiteral("gzip"), {QStringLiteral("-dc"), m_root + path});
        return text.exitCode == 0 ? text.text : QString();
    }

private slots:
    void initTestCase()
    {
        // All the tools are checked before the long build, so a missing one is reported by name at
        // once.
        for (const char *tool : {"cpack", "dpkg-deb", "dpkg-shlibdeps", "file", "desktop-file-validate", "appstreamcli", "gzip", "man"})
            QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty(),
                     qPrintable(QStringLiteral("%1 is missing (scripts/setup-deps.sh)").arg(QLatin1String(tool))));
        // The build folder is the parent of the application's folder: /build/app gives /build.
        // That is where cpack's configuration is read and where cpack runs.
        const QString build = QFileInfo(qEnvironmentVariable("QEROMUX_APP_DIR")).absolutePath();
        // The package goes into the temporary folder, so the search below cannot pick up one from
        // an earlier build. Packing gets ten minutes in place of the usual one.
        const Output cpack = run(QStringLiteral("cpack"), {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                                                          build + QStringLiteral("/CPackConfig.cmake"), QStringLiteral("-B"), m_dir.path()},
                                 build, 600000);
        QVERIFY2(cpack.exitCode == 0, qPrintable(cpack.text));
        const QStringList debs = QDir(m_dir.path()).entryList({QStringLiteral("qeromux_*.deb")});
        QCOMPARE(debs.size(), 1);
        m_deb = m_dir.filePath(debs.first());

        const Output list = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), m_deb});
        QCOMPARE(list.exitCode, 0);
        // A listing line has five fields before the path, so the path is field 5 counted from 0.
        // Taking everything from there to the end keeps the " -> target" of a link. Empty fields
        // are skipped because the size column is padded with blanks, which would otherwise shift
        // the count.
        for (const QString &line : list.text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // mode owner size date time path [-> target]
            m_files << line.section(QLatin1Char(' '), 5, -1, QString::SectionSkipEmpty);
        }
        m_root = m_dir.filePath(QStringLiteral("root"));
        QCOMPARE(run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), m_deb, m_root}).exitCode, 0);
        // The control files get a folder of their own, apart from the unpacked files; noLdconfig()
        // reads them there.
        QCOMPARE(run(QStringLiteral("dpkg-deb"), {QStringLiteral("-e"), m_deb, m_dir.filePath(QStringLiteral("control"))}).exitCode, 0);
    }

    void controlFields_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("name") << QStringLiteral("Package") << QStringLiteral("qeromux");
        // The version is written out here, in the file name checked by controlFields() and in
        // appStreamMetadata(), so a new version has to change all three. The changelog is compared
        // with the package's own field instead.
        QTest::newRow("version") << QStringLiteral("Version") << QStringLiteral("2.58.16");
        QTest::newRow("section") << QStringLiteral("Section") << QStringLiteral("video");
        QTest::newRow("maintainer") << QStringLiteral("Maintainer") << QStringLiteral(QEROMUX_MAINTAINER);
        // Asked of dpkg when the test runs, so the row holds on any architecture the package is
        // built on.
        QTest::newRow("architecture") << QStringLiteral("Architecture")
                                      << run(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")}).text.trimmed();
    }
    void controlFields()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QCOMPARE(field(name), value);
        QCOMPARE(QFileInfo(m_deb).fileName(), QStringLiteral("qeromux_2.58.16_%1.deb").arg(field(QStringLiteral("Architecture"))));
    }

    // Worked out from the binaries, plus what is loaded or run by name.
    void dependsOn_data()
    {
        // These are beginnings of package names, not whole names. "libavformat" leaves out the
        // number that changes with the library's version, and "libqt6widgets6" also matches
        // "libqt6widgets6t64".
        QTest::addColumn<QString>("package");
        for (const char *package : {"libc6", "libqt6widgets6", "libqt6network6", "libqt6dbus6", "libavformat", "libavcodec",
                                    "libavutil", "libmpv", "libx11-6", "libgpod4", "ffmpeg", "qt6-qpa-plugins"})
            QTest::newRow(package) << QString::fromLatin1(package);
    }
    void dependsOn()
    {
        QFETCH(QString, package);
        const QStringList depends = field(QStringLiteral("Depends")).split(QLatin1Char(','));
        // An entry such as "libc6 (>= 2.34)" matches by its beginning, after the blank that
        // follows the comma is trimmed. Where an entry lists alternatives with "|", only the first
        // one counts.
        const bool found = std::any_of(depends.begin(), depends.end(),
                                       [&](const QString &d) { return d.trimmed().startsWith(package); });
        QVERIFY2(found, qPrintable(depends.join(QLatin1Char(','))));
    }

    void files_data()
    {
        QTest::addColumn<QString>("path");
        // The entries are compared whole, in the form the listing gives them. For the link this
        // includes its target, so a link pointing elsewhere fails even though its path is right.
        for (const char *path : {"./usr/bin/qeromux -> ../lib/qeromux/qeromux", "./usr/lib/qeromux/qeromux", "./usr/lib/qeromux/vidmill",
                                 "./usr/lib/qeromux/modules/vidmill-reader.so", "./usr/lib/qeromux/preview", "./usr/lib/qeromux/qeromux-profile", "./usr/lib/qeromux/Config/config.ini",
                                 "./usr/lib/qeromux/skin/background.png", "./usr/lib/qeromux/skin/start-a.bmp",
                                 "./usr/lib/qeromux/help/index.html", "./usr/share/applications/qeromux.desktop",
                                 "./usr/share/icons/hicolor/256x256/apps/qeromux.png", "./usr/share/icons/hicolor/48x48/apps/qeromux.png",
                                 "./usr/share/metainfo/" QEROMUX_APPSTREAM_ID ".metainfo.xml", "./usr/share/doc/qeromux/copyright",
                                 "./usr/share/doc/qeromux/changelog.gz", "./usr/share/man/man1/qeromux.1.gz",
                                 "./usr/share/lintian/overrides/qeromux"})
            QTest::newRow(path) << QString::fromLatin1(path);
    }
    void files()
    {
        QFETCH(QString, path);
        QVERIFY2(m_files.contains(path), qPrintable(m_files.join(QLatin1Char('\n'))));
    }

    // Everything lies under /usr, and nothing of the tests or the build is packed.
    void nothingElse()
    {
        for (const QString &file : std::as_const(m_files)) {
            // The listing also names the package's root folder, "./", which is the one entry
            // allowed outside /usr.
            QVERIFY2(file == QLatin1String("./") || file.startsWith(QLatin1String("./usr/")), qPrintable(file));
            QVERIFY2(!file.contains(QLatin1String("/local/")) && !file.contains(QLatin1String("tst_"))
                         && !file.contains(QLatin1String("CMakeFiles")) && !file.contains(QLatin1String("inadd")),
                     qPrintable(file));
        }
    }

    void desktopEntry()
    {
        const QString entry = m_root + QStringLiteral("/usr/share/applications/qeromux.desktop");
        const Output check = run(QStringLiteral("desktop-file-validate"), {entry});
        // The validator can print a warning and still exit with 0, so its output has to be empty
        // as well.
        QVERIFY2(check.exitCode == 0 && check.text.trimmed().isEmpty(), qPrintable(check.text));
        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QMap<QString, QString> keys;
        // Each line is split at its first "=", so a value may hold more of them. Section headings
        // become keys with empty values, and a key that appears twice keeps the later value.
        for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
            keys.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
        QCOMPARE(keys.value(QStringLiteral("Exec")), QStringLiteral("qeromux %F"));
        // The list may end with a semicolon; the empty last part this leaves does not disturb the
        // search for a type.
        const QStringList types = keys.value(QStringLiteral("MimeType")).split(QLatin1Char(';'));
        for (const char *type : {"video/x-flv", "video/mp4", "video/x-matroska", "video/webm", "video/quicktime", "video/x-msvideo",
                                 "video/mpeg", "video/3gpp", "video/x-ms-wmv"})
            QVERIFY2(types.contains(QLatin1String(type)), type);
    }

    void appStreamMetadata()
    {
        const QString metainfo = m_root + QStringLiteral("/usr/share/metainfo/" QEROMUX_APPSTREAM_ID ".metainfo.xml");
        // Without network access the validator does not try the links in the metadata, so the
        // result does not depend on a connection.
        const Output check = run(QStringLiteral("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--no-net"), metainfo});
        QVERIFY2(check.exitCode == 0, qPrintable(check.text));
        QFile file(metainfo);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.contains("<release version=\"2.58.16\""));
        QVERIFY(text.contains("<launchable type=\"desktop-id\">qeromux.desktop</launchable>"));
        QVERIFY(text.contains("<id>" QEROMUX_APPSTREAM_ID "</id>"));
        // The check is for the character itself, so an "@" anywhere else in the metadata, as in a
        // mail address, fails too.
        QVERIFY(!text.contains('@')); // every placeholder filled
    }

    void programsAreStripped_data()
    {
        QTest::addColumn<QString>("program");
        for (const char *program : {"qeromux", "vidmill", "modules/vidmill-reader.so", "preview", "qeromux-profile"})
            QTest::newRow(program) << QString::fromLatin1(program);
    }
    void programsAreStripped()
    {
        QFETCH(QString, program);
        // The comma in ", stripped" matters: an unstripped binary ends in ", not stripped", which
        // would pass a check for the last word alone.
        const Output kind = run(QStringLiteral("file"), {QStringLiteral("-b"), m_root + QStringLiteral("/usr/lib/qeromux/") + program});
        QVERIFY2(kind.text.contains(QLatin1String("ELF")) && kind.text.trimmed().endsWith(QLatin1String(", stripped")), qPrintable(kind.text));
    }

    // The copyright in Debian's machine-readable format, and the changelog whose
    // latest entry is this version's.
    void copyrightAndChangelog()
    {
        QFile copyright(m_root + QStringLiteral("/usr/share/doc/qeromux/copyright"));
        QVERIFY(copyright.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(copyright.readAll()).split(QLatin1Char('\n'));
        QCOMPARE(lines.first(), QStringLiteral("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"));
        for (const char *line : {"Upstream-Name: Qeromux", "Files: *", "Copyright: 2026 Qeromux Software", "License: proprietary"})
            QVERIFY2(lines.contains(QLatin1String(line)), line);

        const QStringList changelog = unzipped(QStringLiteral("/usr/share/doc/qeromux/changelog.gz")).split(QLatin1Char('\n'));
        QVERIFY(changelog.first().startsWith(QStringLiteral("qeromux (%1) ").arg(field(QStringLiteral("Version")))));
        // The newest entry stands at the top of a Debian changelog, so the first signature line
        // found belongs to the version checked above.
        const auto signature = std::find_if(changelog.begin(), changelog.end(),
                                            [](const QString &line) { return line.startsWith(QLatin1String(" -- ")); });
        QVERIFY(signature != changelog.end());
        // The two blanks after the maintainer are part of the format: they separate the address
        // from the date.
        QVERIFY2(signature->startsWith(QStringLiteral(" -- " QEROMUX_MAINTAINER "  ")), qPrintable(*signature));
    }

    // man shows the page without a warning, and it tells the options.
    void manualPage()
    {
        const QString page = m_root + QStringLiteral("/usr/share/man/man1/qeromux.1.gz");
        QVERIFY(unzipped(QStringLiteral("/usr/share/man/man1/qeromux.1.gz")).startsWith(QLatin1String(".TH QEROMUX 1 ")));
        // The formatter's warnings arrive in the same text as the page, so searching for the word
        // is enough. The next run formats the page again to read its words.
        const Output shown = run(QStringLiteral("man"), {QStringLiteral("--warnings"), QStringLiteral("-l"), QStringLiteral("-Tutf8"),
                                                         QStringLiteral("-Z"), page});
        QVERIFY2(shown.exitCode == 0 && !shown.text.contains(QLatin1String("warning")), qPrintable(shown.text));
        // Not on a terminal, man writes plain text.
        const Output text = run(QStringLiteral("man"), {QStringLiteral("-E"), QStringLiteral("ascii"), QStringLiteral("-l"), page});
        // Plain ASCII output keeps the hyphens of "--help" and the tildes of the paths as typed
        // characters, so they can be searched for directly.
        for (const char *part : {"qeromux - convert videos", "--help", "--version", "~/QERO", "~/Documents/QERO/Qeromux/profile",
                                 "~/.cache/qeromux/sources", "EXIT STATUS"})
            QVERIFY2(text.text.contains(QLatin1String(part)), part);
    }

    // No maintainer script calls ldconfig: the package holds no shared library of the
    // system's, so removing it leaves nothing behind (no "rc" state).
    void noLdconfig()
    {
        const QDir control(m_dir.filePath(QStringLiteral("control")));
        // Every control file is searched, not just the scripts, so an ldconfig request in a
        // triggers file would be found as well.
        for (const QString &name : control.entryList(QDir::Files)) {
            QFile script(control.filePath(name));
            QVERIFY(script.open(QIODevice::ReadOnly));
            QVERIFY2(!script.readAll().contains("ldconfig"), qPrintable(name));
        }
        // Stricter than the search above: these two scripts must not exist at all, whatever they
        // would do.
        for (const char *script : {"postinst", "postrm"})
            QVERIFY2(!control.exists(QLatin1String(script)), script);
    }

    // lintian, where it is installed, finds no error and no warning; its findings are
    // shown whatever they are. In a build with Debian's flags the binaries are
    // hardened and carry no compiler notes.
    void lintianFindings()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("lintian")).isEmpty())
            QSKIP("lintian is not installed (scripts/setup-deps.sh installs it)");
        // A display limit of 0 means no limit; otherwise lintian could shorten a long row of equal
        // findings, and the loop below would not see them all.
        const Output lintian = run(QStringLiteral("lintian"), {QStringLiteral("--display-info"), QStringLiteral("--show-overrides"),
                                                               QStringLiteral("--tag-display-limit"), QStringLiteral("0"), m_deb},
                                   {}, 600000);
        // Printed before the checks, so the findings appear in the log even when a check fails and
        // ends the function.
        qInfo().noquote() << "lintian:" << (lintian.text.trimmed().isEmpty() ? QStringLiteral("no findings") : lintian.text);
        QVERIFY2(lintian.exitCode == 0, qPrintable(lintian.text));
        for (const QString &line : lintian.text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            QVERIFY2(!line.startsWith(QLatin1String("E: ")) && !line.startsWith(QLatin1String("W: ")), qPrintable(line));
            // Overridden findings ("O: ") carry their reason in the package.
            const bool unhardened = line.contains(QLatin1String("hardening-no-")) || line.contains(QLatin1String("binary-has-unneeded-section"));
            // Informational findings are accepted except for these two kinds, and those count only
            // when the build sets QEROMUX_HARDENED. A build without the flags would get them for
            // every binary.
            QVERIFY2(!(QEROMUX_HARDENED && line.startsWith(QLatin1String("I: ")) && unhardened), qPrintable(line));
        }
    }

    // The packaged encoder, stripped as it is, converts a clip.
    void packagedEncoderConverts()
    {
        const QString clip = m_dir.filePath(QStringLiteral("in.flv"));
        const QString out = m_dir.filePath(QStringLiteral("out.mp4"));
        QVERIFY(testclips::make(clip, testclips::Kind::FlashVideo, 2));
        // One second is taken from a clip of two. The program is started from the unpacked folder,
        // so it runs without the package being installed.
        const Output convert = run(m_root + QStringLiteral("/usr/lib/qeromux/vidmill"),
                                   {QStringLiteral(QEROMUX_TOOL_MARKER), QStringLiteral("-y"), QStringLiteral("-i"), clip,
                                    QStringLiteral("-ss"), QStringLiteral("00:00:00"), QStringLiteral("-t"), QStringLiteral("00:00:01"),
                                    QStringLiteral("-vcodec"), QStringLiteral("mpeg4"), QStringLiteral("-acodec"),
                                    QStringLiteral("libfaac"), QStringLiteral("-s"), QStringLiteral("320*240"), out});
        // The run is judged by the word "global" in its output, not by its exit code; the probe
        // below then looks at the file itself.
        QVERIFY2(convert.text.contains(QLatin1String("global")), qPrintable(convert.text));
        const Output probe = run(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                                           QStringLiteral("stream=codec_name"), QStringLiteral("-of"),
                                                           QStringLiteral("csv=p=0"), out});
        // ffprobe prints one codec name per line, in stream order. Video therefore has to come
        // first, and the sound asked for as libfaac is reported as aac.
        QCOMPARE(probe.text.split(QLatin1Char('\n'), Qt::SkipEmptyParts), (QStringList{QStringLiteral("mpeg4"), QStringLiteral("aac")}));
    }
};

// The guiless main creates only a QCoreApplication, so these tests run without a display.
QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
