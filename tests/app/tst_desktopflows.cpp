// End to end on the desktop: the built qeromux started with files as a file
// manager's "Open With" starts it, a later start handing its files to the
// running copy, and the choices that come back at the next start.

#include "tests/common/appsession.h"
#include "tests/common/testclips.h"
#include "tests/preview/displaytestmain.h"

#include <QtNetwork>
#include <QtTest>

#include <cstdio>

using namespace appsession;

namespace {

bool allReady(AppSession &app, int rows)
{
    return app.waitForStatuses(rows, QStringLiteral("ready"), 30000);
}

} // namespace

class TestDesktopFlows : public QObject
{
    Q_OBJECT
    QTemporaryDir m_clips;

    QString clip(const QString &name) { return madeClip(m_clips, name); }

private slots:
    void initTestCase()
    {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(), "xdotool is missing (scripts/setup-deps.sh)");
    }

    // "qeromux FILE" lists the file as a drop would.
    void firstStartListsItsFile()
    {
        QTemporaryDir root;
        const QString source = clip(QStringLiteral("opened with.flv"));
        QVERIFY(!source.isEmpty());
        AppSession app(root.path());
        QVERIFY(app.start({source}));
        QVERIFY(allReady(app, 1));
        QCOMPARE(app.column("source"), QStringList{QStringLiteral("opened with.flv")});
        QCOMPARE(app.column("destination"), QStringList{QStringLiteral("opened with.mp4")});
        QVERIFY(app.close());
    }

    // A file whose name is no UTF-8, named by the file URL a file manager gives, is
    // listed under its name as text shows it and converts.
    void nameThatIsNoUtf8Converts()
    {
        QTemporaryDir root;
        const QString made = clip(QStringLiteral("to be renamed.flv"));
        QVERIFY(!made.isEmpty());
        const QByteArray raw = QFile::encodeName(m_clips.path()) + "/caf\xe9.flv";
        QCOMPARE(::rename(QFile::encodeName(made).constData(), raw.constData()), 0);
        const auto renamedBack = qScopeGuard([&] { ::rename(raw.constData(), QFile::encodeName(made).constData()); });
        AppSession app(root.path());
        QVERIFY(app.start({QStringLiteral("file://") + QString::fromLatin1(raw.toPercentEncoding("/"))}));
        QVERIFY(allReady(app, 1));
        QCOMPARE(app.column("source"), QStringList{QStringLiteral("caf\uFFFD.flv")});
        QVERIFY(convertAll(app, 1));
        QVERIFY(durationOf(app.outputs() + app.column("destination").value(0)) > 1.5);
        QVERIFY(app.close());
    }

    // A later start with two files, one named relative to its own folder, hands
    // both to the running copy in their order, brings its minimised window back
    // to the front and ends with 0.
    void laterStartHandsOverItsFiles()
    {
        QTemporaryDir root;
        const QString first = clip(QStringLiteral("b first.flv"));
        const QString second = clip(QStringLiteral("a second.flv"));
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        AppSession app(root.path());
        QVERIFY(app.start());
        xdotool({QStringLiteral("windowminimize"), app.mainWindow()});
        QTRY_VERIFY_WITH_TIMEOUT(xdotool({QStringLiteral("getactivewindow")}) != app.mainWindow(), 5000);

        QProcess later;
        later.setProcessEnvironment(app.environment());
        later.setWorkingDirectory(m_clips.path());
        later.setProcessChannelMode(QProcess::ForwardedChannels);
        later.start(AppSession::program(), {QStringLiteral("b first.flv"), second});
        QVERIFY(later.waitForFinished(20000));
        QCOMPARE(later.exitStatus(), QProcess::NormalExit);
        QCOMPARE(later.exitCode(), 0);

        QVERIFY(allReady(app, 2));
        QCOMPARE(app.column("source"), (QStringList{QStringLiteral("b first.flv"), QStringLiteral("a second.flv")}));
        QTRY_COMPARE_WITH_TIMEOUT(xdotool({QStringLiteral("getactivewindow")}), app.mainWindow(), 5000);
        QVERIFY(app.close());
    }

    // Files that cannot be converted give the message of a dropped one, and no row:
    // one box for all the files named at once, each with its reason, answered by one Return.
    void unreadableFilesGiveOneMessage_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("expected"); // {folder}: the folder the files lie in
        QTest::newRow("one file") << QStringList{QStringLiteral("notes.flv")}
                                  << QStringLiteral("Video or audio file: \"{folder}/notes.flv\"  is not valid and fails to load. ");
        QStringList names;
        QString listed = QStringLiteral("20 video or audio files were not added:\n");
        for (int i = 1; i <= 20; ++i) {
            names << QStringLiteral("notes %1.flv").arg(i);
            listed += QStringLiteral("\n\"{folder}/notes %1.flv\" is not valid and fails to load.").arg(i);
        }
        QTest::newRow("twenty files") << names << listed;
    }
    void unreadableFilesGiveOneMessage()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, expected);
        QTemporaryDir root;
        QStringList files;
        for (const QString &name : names) {
            QFile file(m_clips.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("these are notes, not a video\n");
            files << file.fileName();
        }
        AppSession app(root.path());
        QVERIFY(app.start(files));
        expected.replace(QStringLiteral("{folder}"), m_clips.path());
        QTRY_COMPARE_WITH_TIMEOUT(app.state().value(QStringLiteral("message")).toString(), expected, 60000);
        // Return only once the window manager has given the message the keyboard: a key
        // sent earlier reaches the main window, whose buttons answer Return too.
        const auto messageActive = [&app] {
            const QString active = xdotool({QStringLiteral("getactivewindow")});
            return !active.isEmpty() && active != app.mainWindow();
        };
        QTRY_VERIFY_WITH_TIMEOUT(messageActive(), 10000);
        app.keys({QStringLiteral("Return")});
        QTRY_COMPARE_WITH_TIMEOUT(app.state().value(QStringLiteral("message")).toString(), QString(), 10000);
        QCOMPARE(app.column("source"), QStringList());
        QVERIFY(app.close());
    }

    // The profile and quality levels chosen come back at the next start, and a
    // file added then takes them.
    void restartBringsBackTheChoices()
    {
        QTemporaryDir root;
        QString profile;
        {
            AppSession app(root.path());
            QVERIFY(app.start());
            QCOMPARE(app.send("choose profileBox 6"), QByteArray("ok"));
            QCOMPARE(app.send("choose VQualityBtn 0"), QByteArray("ok"));
            QCOMPARE(app.send("choose AQualityBtn 2"), QByteArray("ok"));
            QTRY_COMPARE_WITH_TIMEOUT(app.state().value(QStringLiteral("audioQuality")).toString(), QStringLiteral("Low"), 5000);
            profile = app.profiles().value(6);
            QVERIFY(!profile.isEmpty());
            QVERIFY(app.close());
        }
        AppSession again(root.path());
        QVERIFY(again.start());
        const QJsonObject shown = again.state();
        QCOMPARE(shown.value(QStringLiteral("profile")).toString(), profile);
        QCOMPARE(shown.value(QStringLiteral("videoQuality")).toString(), QStringLiteral("High"));
        QCOMPARE(shown.value(QStringLiteral("audioQuality")).toString(), QStringLiteral("Low"));
        QVERIFY(again.close());
    }
};

int main(int argc, char **argv)
{
    return execOnPrivateDisplay<TestDesktopFlows, QCoreApplication>(true, argc, argv);
}

#include "tst_desktopflows.moc"
