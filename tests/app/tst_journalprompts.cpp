// The question of the built qeromux after a crash, answered with the real
// keyboard: Return restores the list, No keeps it beside the journal and says
// where. A file handed over by a later start meanwhile waits for the answer and
// never takes a restored job's output name.

#include "jobs/journalrestore.h"
#include "tests/common/appsession.h"
#include "tests/preview/displaytestmain.h"

#include <QtTest>

using namespace appsession;

namespace {

QByteArray fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The shown window of the program with the smallest area: the message box
// over the main window.
QString smallestWindow(const AppSession &app)
{
    QString smallest;
    qint64 least = -1;
    for (const QString &window : app.shownWindows()) {
        const QString shell = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
        static const QRegularExpression width(QStringLiteral("WIDTH=(\\d+)")), height(QStringLiteral("HEIGHT=(\\d+)"));
        const qint64 area = width.match(shell).captured(1).toLongLong() * height.match(shell).captured(1).toLongLong();
        if (least < 0 || area < least) {
            least = area;
            smallest = window;
        }
    }
    return smallest;
}

// Waits until the window manager has given the box the keyboard: a key sent
// earlier reaches the main window, which the box blocks.
bool boxHasTheKeyboard(const AppSession &app)
{
    return QTest::qWaitFor([&app] {
        return app.shownWindows().size() > 1 && xdotool({QStringLiteral("getactivewindow")}) == smallestWindow(app);
    }, 10000);
}

} // namespace

class TestJournalPrompts : public QObject
{
    Q_OBJECT
    QTemporaryDir m_clips;

private slots:
    void initTestCase()
    {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(), "xdotool is missing (scripts/setup-deps.sh)");
    }

    void restoreQuestion_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("restored");
        QTest::addColumn<bool>("handOver"); // a later start hands over a file of the same name meanwhile
        QTest::newRow("Return") << QStringLiteral("Return") << true << false;
        QTest::newRow("No") << QStringLiteral("alt+n") << false << false;
        QTest::newRow("Return, a file handed over meanwhile") << QStringLiteral("Return") << true << true;
    }
    void restoreQuestion()
    {
        QFETCH(QString, key);
        QFETCH(bool, restored);
        QFETCH(bool, handOver);
        QTemporaryDir root;
        const QString source = madeClip(m_clips, QStringLiteral("left behind.flv"));
        QVERIFY(!source.isEmpty());
        AppSession crashed(root.path());
        const QString journal = qeromux::journalPath(crashed.home() + QStringLiteral("/Documents/QERO/Qeromux/profile"));
        const QString old = qeromux::oldJournalPath(journal);
        QVERIFY(crashed.start({source}));
        QVERIFY(crashed.waitForStatuses(1, QStringLiteral("ready"), 30000));
        QTRY_VERIFY(!qeromux::readJournal(fileText(journal)).rows.empty());
        crashed.process().kill();
        QVERIFY(crashed.process().waitForFinished());
        const QByteArray left = fileText(journal);

        AppSession app(root.path());
        QVERIFY(app.start());
        QTRY_COMPARE_WITH_TIMEOUT(app.state().value(QStringLiteral("message")).toString(),
                                  QStringLiteral("Qeromux did not close normally. Restore its 1 jobs?"), 20000);
        QStringList sources{QStringLiteral("left behind.flv")};
        if (handOver) {
            QVERIFY(QDir(m_clips.path()).mkpath(QStringLiteral("again")));
            const QString again = m_clips.filePath(QStringLiteral("again/left behind.flv"));
            QVERIFY(QFile::exists(again) || QFile::copy(source, again));
            QProcess later;
            later.setProcessEnvironment(app.environment());
            later.setProcessChannelMode(QProcess::ForwardedChannels);
            later.start(AppSession::program(), {again});
            QVERIFY(later.waitForFinished(30000));
            QCOMPARE(later.exitCode(), 0);
            QCOMPARE(app.column("source"), QStringList());
            sources << QStringLiteral("left behind.flv");
        }
        QVERIFY(boxHasTheKeyboard(app));
        app.keys({key});
        if (restored) {
            QTRY_COMPARE_WITH_TIMEOUT(app.column("source"), sources, 20000);
            QVERIFY(app.waitForStatuses(int(sources.size()), QStringLiteral("ready"), 30000));
            const QStringList outputs = app.column("destination");
            QCOMPARE(QSet<QString>(outputs.begin(), outputs.end()).size(), sources.size());
            QCOMPARE(outputs.first(), QStringLiteral("left behind.mp4"));
            QVERIFY(!QFile::exists(old));
        } else {
            // The user is told where the list went, and it stands there whole.
            QTRY_COMPARE_WITH_TIMEOUT(app.state().value(QStringLiteral("message")).toString(),
                                      QStringLiteral("The jobs were not restored. It is kept as %1.").arg(old), 20000);
            QCOMPARE(fileText(old), left);
            QVERIFY(boxHasTheKeyboard(app));
            app.keys({QStringLiteral("Return")});
            QTRY_COMPARE_WITH_TIMEOUT(app.state().value(QStringLiteral("message")).toString(), QString(), 10000);
            QCOMPARE(app.column("source"), QStringList());
        }
        QVERIFY(app.close());
        QCOMPARE(QFile::exists(old), !restored);
    }
};

int main(int argc, char **argv)
{
    return execOnPrivateDisplay<TestJournalPrompts, QCoreApplication>(true, argc, argv);
}

#include "tst_journalprompts.moc"
