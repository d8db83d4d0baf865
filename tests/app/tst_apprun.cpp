#include "tests/common/startedapp.h"
#include "tests/common/testclips.h"
#include "tests/preview/displaytestmain.h"

#include <QtNetwork>
#include <QtTest>

// The real program on a private X server with a window manager (so the windows
// looked at are its own), driven through its own handlers by the test driver
// socket: a whole run with "No Action" leaves the program, its window, the
// finished rows and the log in place.
class TestAppRun : public QObject
{
    Q_OBJECT
    QTemporaryDir m_root;
    StartedApp m_app{m_root.path()};

    QString home() const { return m_app.home(); }
    QByteArray send(const QByteArray &command) { return m_app.send(command); }
    QJsonObject state() { return m_app.state(); }
    QStringList statuses() { return m_app.statuses(); }

    // The windows whose title begins with title, as the X server sees them:
    // "IsViewable" when one of them is mapped and shown.
    static QString mapState(const QString &title)
    {
        QProcess tree;
        tree.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
        if (!tree.waitForFinished(10000) || tree.exitCode() != 0)
            return QStringLiteral("no X server");
        QString result = QStringLiteral("no window");
        const QStringList lines = QString::fromLocal8Bit(tree.readAllStandardOutput()).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            const QString trimmed = line.trimmed();
            if (!trimmed.startsWith(QStringLiteral("0x")) || !trimmed.contains(QLatin1String(" \"") + title))
                continue;
            QProcess info;
            info.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), trimmed.section(QLatin1Char(' '), 0, 0)});
            info.waitForFinished(10000);
            const QString text = QString::fromLocal8Bit(info.readAllStandardOutput());
            const qsizetype at = text.indexOf(QStringLiteral("Map State: "));
            result = at < 0 ? QString() : text.mid(at + 11).section(QLatin1Char('\n'), 0, 0).trimmed();
            if (result == QLatin1String("IsViewable"))
                break;
        }
        return result;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(home()));
    }

    void noActionKeepsTheProgramOpen()
    {
        const QString clipA = m_root.filePath(QStringLiteral("clip a.mp4"));
        const QString clipB = m_root.filePath(QStringLiteral("clipb.flv"));
        const QString late = m_root.filePath(QStringLiteral("late.mp4"));
        QVERIFY(testclips::make(clipA, testclips::Kind::Mp4));
        QVERIFY(testclips::make(clipB, testclips::Kind::FlashVideo));
        QVERIFY(QFile::copy(clipA, late));

        QVERIFY(m_app.start());
        QTRY_COMPARE_WITH_TIMEOUT(mapState(QStringLiteral("Qeromux")), QStringLiteral("IsViewable"), 20000);

        QCOMPARE(send("choose afterDoneBox 0"), QByteArray("ok"));
        QCOMPARE(send("drop " + clipA.toUtf8()), QByteArray("ok"));
        QCOMPARE(send("drop " + clipB.toUtf8()), QByteArray("ok"));
        QTRY_COMPARE_WITH_TIMEOUT(statuses(), (QStringList{QStringLiteral("ready"), QStringLiteral("ready")}), 60000);

        // A file added while the run goes on waits, as "ready", for the next run.
        QCOMPARE(send("click startButton"), QByteArray("ok"));
        QCOMPARE(send("drop " + late.toUtf8()), QByteArray("ok"));
        QTRY_COMPARE_WITH_TIMEOUT(statuses(),
                                  (QStringList{QStringLiteral("100%"), QStringLiteral("100%"), QStringLiteral("ready")}),
                                  180000);

        // The program used to end about a second after the run; give it ample time to.
        QVERIFY(!m_app.process().waitForFinished(4000));
        QCOMPARE(m_app.process().state(), QProcess::Running);
        const QJsonObject after = state();
        QVERIFY(after.value(QStringLiteral("visible")).toBool());
        const QString log = after.value(QStringLiteral("log")).toString();
        QVERIFY(log.startsWith(QStringLiteral("You are welcome!")));
        QVERIFY2(log.count(QStringLiteral("global")) >= 2, qPrintable(log.right(2000)));
        QCOMPARE(mapState(QStringLiteral("Qeromux")), QStringLiteral("IsViewable"));
        QCOMPARE(send("click logBtn"), QByteArray("ok"));
        QTRY_COMPARE_WITH_TIMEOUT(mapState(QStringLiteral("LOG")), QStringLiteral("IsViewable"), 10000);
        const QString outputs = home() + QStringLiteral("/QERO/");
        QVERIFY(QFileInfo(outputs + QStringLiteral("clip a.mp4")).size() > 0);
        QVERIFY(QFileInfo(outputs + QStringLiteral("clipb.mp4")).size() > 0);

        // Closing still ends it, with the exit steps.
        QCOMPARE(send("click closeBtn"), QByteArray("ok"));
        QVERIFY(m_app.process().waitForFinished(20000));
        QCOMPARE(m_app.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_app.process().exitCode(), 0);
        QVERIFY(QFileInfo::exists(home() + QStringLiteral("/Documents/QERO/Qeromux/profile/destination.ini")));
    }

};

int main(int argc, char **argv)
{
    return execOnPrivateDisplay<TestAppRun, QCoreApplication>(true, argc, argv);
}

#include "tst_apprun.moc"
