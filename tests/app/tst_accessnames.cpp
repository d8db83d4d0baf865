// End to end: a screen reader meets every control of the built qeromux's windows by
// a name that says what the control is for, never by the value it holds. The
// accessibility tree is read with pyatspi on a session bus of the test's own.

#include "tests/common/appsession.h"
#include "tests/common/testclips.h"
#include "tests/preview/displaytestmain.h"

#include <QtNetwork>
#include <QtTest>

using namespace appsession;

// Runs one program for all rows: initTestCase starts the bus and the program, each row opens a
// window, reads its tree and closes it again, and cleanupTestCase ends both.
class TestAccessNames : public QObject
{
    Q_OBJECT
    QTemporaryDir m_root;
    QTemporaryDir m_clips;
    QProcess m_bus;
    QString m_python;
    // Shared by the program and the tree reader, so that both meet on the same private bus.
    QProcessEnvironment m_env;
    // Declared last and so destroyed first, while the bus and the folders it uses still exist.
    std::unique_ptr<AppSession> m_app;

    // The focusable controls shown in the window titled title: role, name, value, choices.
    QList<QStringList> controlsOf(const QString &title)
    {
        QProcess reader;
        reader.setProcessEnvironment(m_env);
        reader.start(m_python, {qEnvironmentVariable("QEROMUX_SOURCE_DIR") + QStringLiteral("/tests/app/a11ytree.py"),
                                QStringLiteral("--focusable"), QStringLiteral("qeromux")});
        // A reader that fails to start or takes over a minute gives an empty list, which the
        // caller treats as nothing found yet and tries again.
        if (!reader.waitForFinished(60000))
            return {};
        QList<QStringList> controls;
        for (const QString &line : QString::fromUtf8(reader.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // Each line holds title, role, name, value and choices. Empty fields are kept, so a
            // nameless control still has five and is not lost. takeFirst runs only after the size
            // check and removes the title, leaving the role at 0, name at 1, value at 2 and
            // choices at 3.
            QStringList fields = line.split(QLatin1Char('\t'));
            if (fields.size() == 5 && fields.takeFirst() == title)
                controls << fields;
        }
        return controls;
    }

private slots:
    void initTestCase()
    {
        // Debian's interpreter: the bindings are its package, not another Python's.
        m_python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
        if (m_python.isEmpty())
            m_python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        QVERIFY2(!m_python.isEmpty(), "python3 is missing");
        // Tried up front, so that a missing package is reported as such and not as controls
        // without names.
        QProcess check;
        check.start(m_python, {QStringLiteral("-c"), QStringLiteral("import pyatspi")});
        QVERIFY2(check.waitForFinished(30000) && check.exitCode() == 0, "python3-pyatspi is missing (scripts/setup-deps.sh)");

        // Without forking, the daemon stays the process m_bus holds and can be killed at the end.
        // It prints its address on standard output, where it is read below.
        m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QVERIFY(m_bus.waitForStarted());
        QVERIFY(m_bus.waitForReadyRead(10000));
        const QString address = QString::fromUtf8(m_bus.readLine()).trimmed();
        QVERIFY(!address.isEmpty());

        const QString clip = madeClip(m_clips, QStringLiteral("named.flv"), 6);
        QVERIFY(!clip.isEmpty());
        m_app = std::make_unique<AppSession>(m_root.path());
        m_env = m_app->environment();
        m_env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        // Makes Qt publish its accessibility tree even when no screen reader has announced itself.
        m_env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        m_env.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("0"));
        // A process gets its environment at launch, so the bus address and the switches have to be
        // in m_env by now.
        QVERIFY(m_app->StartedApp::start({}, m_env));
        // One job, the only row: the edit dialogs open on it.
        QVERIFY(m_app->addAndWait({clip}));
    }

    void cleanupTestCase()
    {
        // Qt Test calls this even when initTestCase failed, perhaps before the program was
        // created.
        if (m_app)
            m_app->stop();
        // The bus goes after the program, which is connected to it.
        m_bus.kill();
        m_bus.waitForFinished();
    }

    void everyControlNamedByPurpose_data()
    {
        // "open" is the main window button that brings the window up, empty when it is already
        // there; "window" is its name for the test driver and "title" its title in the
        // accessibility tree.
        QTest::addColumn<QByteArray>("open");
        QTest::addColumn<QByteArray>("window");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("names");
        // Splits at a comma and a blank, so no expected name may contain that pair.
        const auto list = [](const char *names) { return QString::fromLatin1(names).split(QStringLiteral(", ")); };
        // The names are those that must be present. Further controls may appear, but they have to
        // pass the general checks too.
        QTest::newRow("main window") << QByteArray() << QByteArray("Form1") << QStringLiteral("Qeromux")
                                     << list("Profile, Video quality, Audio quality, After done, Destination folder, Job list, Preview position, Add, Minimize, Close");
        QTest::newRow("trim") << QByteArray("trimBtn") << QByteArray("trimFrm") << QStringLiteral("Trim")
                              << list("Start time, End time, Selected length, Position, OK, Cancel");
        QTest::newRow("crop") << QByteArray("CropBtn") << QByteArray("CropFrm") << QStringLiteral("Crop")
                              << list("Zoom, Crop top, Crop left, Crop right, Crop bottom");
        QTest::newRow("effect") << QByteArray("effectBtn") << QByteArray("EffectFrm") << QStringLiteral("Effect")
                                << list("Volume, Audio track, Subtitles");
        QTest::newRow("settings") << QByteArray("settingBtn") << QByteArray("SettingFrm") << QStringLiteral("Advanced Profile Settings")
                                  << list("Profile, Resolution, Frame rate, Video encoder, Video bit rate, Sample rate, Audio encoder, Channel, Audio bit rate, Jobs at once");
    }

    void everyControlNamedByPurpose()
    {
        QFETCH(QByteArray, open);
        QFETCH(QByteArray, window);
        QFETCH(QString, title);
        QFETCH(QStringList, names);
        if (!open.isEmpty())
            QCOMPARE(m_app->send("click " + open), QByteArray("ok"));
        // The driver answers with an error until the window's close button is shown.
        QTRY_VERIFY_WITH_TIMEOUT(!m_app->send("where " + window + " closeBtn").startsWith("error"), 20000);

        QList<QStringList> controls;
        QStringList named;
        // Shrinks over the passes below: a name found once stays found, while "named" is refilled
        // each time and so holds the last reading for the failure message.
        QStringList missing = names;
        (void)QTest::qWaitFor([&] {
            // Read anew in each pass, since the tree may not be complete when the window first
            // shows.
            controls = controlsOf(title);
            named.clear();
            for (const QStringList &control : std::as_const(controls))
                named << control.at(1);
            missing.removeIf([&](const QString &name) { return named.contains(name); });
            return missing.isEmpty();
        }, 30000);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", ")) + QStringLiteral(" not among ") + named.join(QStringLiteral(", "))));
        // A combo box named "Profile" with value "A" and choices "A|B" passes; named "A" it fails,
        // as a reader would hear the setting but not its purpose.
        for (const QStringList &control : std::as_const(controls)) {
            const QString &name = control.at(1);
            const QString what = control.join(QStringLiteral(" | "));
            QVERIFY2(!name.trimmed().isEmpty(), qPrintable(QStringLiteral("no name: ") + what));
            QVERIFY2(name.trimmed() != control.at(2).trimmed(), qPrintable(QStringLiteral("named by its value: ") + what));
            // Whole choices are compared, so "Zoom" passes beside a choice "Zoom in". A control
            // without choices gives one empty string, which cannot equal the name, already known
            // not to be blank.
            QVERIFY2(!control.at(3).split(QLatin1Char('|')).contains(name), qPrintable(QStringLiteral("named by its item: ") + what));
        }

        // The key press goes to the real keyboard focus. Waiting for the dialog to vanish lets the
        // next row start from the main window alone.
        if (!open.isEmpty()) {
            m_app->keys({QStringLiteral("Escape")});
            QTRY_VERIFY_WITH_TIMEOUT(m_app->send("where " + window + " closeBtn").startsWith("error"), 20000);
        }
    }
};

int main(int argc, char **argv)
{
    // QCoreApplication is enough because this process creates no widgets; the windows belong to
    // the program it starts.
    return execOnPrivateDisplay<TestAccessNames, QCoreApplication>(true, argc, argv);
}

#include "tst_accessnames.moc"
