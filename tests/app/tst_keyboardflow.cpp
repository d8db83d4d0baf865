// End to end with the keyboard alone: the built qeromux on a private X server,
// every step a key stroke sent through X (xdotool). Files come in through Ctrl+O
// and the file dialog, the list takes Ctrl+A, the profile box the arrow keys, the
// run starts with Ctrl+Return and stops with Space on the focused START. Each Tab
// shows its frame on the control it reaches.

#include "tests/common/appsession.h"
#include "tests/common/testclips.h"
#include "tests/preview/displaytestmain.h"

#include <QtNetwork>
#include <QtTest>

using namespace appsession;

namespace {

QImage screenShot()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// The smallest rectangle that holds every pixel in which two shots differ.
QRect changedRegion(const QImage &before, const QImage &after)
{
    if (before.size() != after.size())
        return QRect(QPoint(), after.size());
    QRect changed;
    for (int y = 0; y < after.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(before.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(after.constScanLine(y));
        for (int x = 0; x < after.width(); ++x) {
            if (a[x] != b[x])
                changed |= QRect(x, y, 1, 1);
        }
    }
    return changed;
}

QPoint pointOf(const QByteArray &where)
{
    const QList<QByteArray> xy = where.split(' ');
    return xy.size() == 2 ? QPoint(xy[0].toInt(), xy[1].toInt()) : QPoint(-1, -1);
}

bool inOrder(const QStringList &visited, const QStringList &order)
{
    qsizetype at = 0;
    for (const QString &name : visited) {
        at = order.indexOf(name, at);
        if (at < 0)
            return false;
    }
    return true;
}

} // namespace

class TestKeyboardFlow : public QObject
{
    Q_OBJECT
    QTemporaryDir m_clips;

    static QString focus(AppSession &app) { return QString::fromUtf8(app.send("focus")); }

    static bool otherWindowActive(AppSession &app)
    {
        const QString active = xdotool({QStringLiteral("getactivewindow")});
        return !active.isEmpty() && active != app.mainWindow();
    }

    // Ctrl+O, the path typed into the file dialog, Return; waits for the new row's probe.
    static void addByKeys(AppSession &app, const QString &file, int rows)
    {
        app.keys({QStringLiteral("ctrl+o")});
        QTRY_VERIFY_WITH_TIMEOUT(otherWindowActive(app), 10000);
        app.type(file);
        app.keys({QStringLiteral("Return")});
        // A completion list the typing opened takes the first Return itself.
        if (!QTest::qWaitFor([&] { return !otherWindowActive(app); }, 3000))
            app.keys({QStringLiteral("Return")});
        QTRY_VERIFY_WITH_TIMEOUT(!otherWindowActive(app), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(app.statuses().size() == rows && !app.statuses().contains(QString()), 30000);
    }

    // Tab until name has the focus; with framesShown, each Tab must change the
    // picture where the control it reached lies (its focus frame).
    static QStringList tabTo(AppSession &app, const QString &name, bool framesShown)
    {
        QStringList visited;
        QImage before = framesShown ? screenShot() : QImage();
        for (int i = 0; i < 40; ++i) {
            app.keys({QStringLiteral("Tab")});
            const QString now = focus(app);
            if (framesShown) {
                const QPoint centre = pointOf(app.send("where Form1 " + now.toUtf8()));
                QImage after;
                const auto framed = [&] {
                    after = screenShot();
                    return changedRegion(before, after).contains(centre);
                };
                if (!QTest::qWaitFor(framed, 5000)) {
                    const QString kept = QDir::temp().filePath(QStringLiteral("qeromux-tab-%1.png").arg(now));
                    after.save(kept);
                    qWarning("no frame shown on %s; the picture is %s", qPrintable(now), qPrintable(kept));
                    return visited << QStringLiteral("(no frame on ") + now + QLatin1Char(')');
                }
                before = after;
            }
            visited << now;
            if (now == name)
                break;
        }
        return visited;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(), "xdotool is missing (scripts/setup-deps.sh)");
    }

    void keyboardOnlyRun()
    {
        const QString stopQuestion = QStringLiteral("Stop converting? The jobs not finished go back to ready.");
        QTemporaryDir root;
        const QStringList sources{madeClip(m_clips, QStringLiteral("first.flv"), 600),
                                  madeClip(m_clips, QStringLiteral("second.flv"), 600)};
        QVERIFY(!sources.contains(QString()));
        AppSession app(root.path());
        QVERIFY(app.start());
        addByKeys(app, sources[0], 1);
        addByKeys(app, sources[1], 2);
        QCOMPARE(app.column("source"), (QStringList{QStringLiteral("first.flv"), QStringLiteral("second.flv")}));

        // A whole round of Tab: the window in reading order, a frame on each control.
        tabTo(app, QStringLiteral("addButton"), true);
        QCOMPARE(focus(app), QStringLiteral("addButton"));
        QStringList round = tabTo(app, QStringLiteral("addButton"), true);
        QCOMPARE(round.takeLast(), QStringLiteral("addButton"));
        round.prepend(QStringLiteral("addButton"));
        const QStringList readingOrder{
            QStringLiteral("addButton"),   QStringLiteral("trimBtn"),     QStringLiteral("CropBtn"),
            QStringLiteral("effectBtn"),   QStringLiteral("aboutBtn"),    QStringLiteral("helpBtn"),
            QStringLiteral("listview"),    QStringLiteral("mUpBtn"),      QStringLiteral("mDownBtn"),
            QStringLiteral("delBtn"),      QStringLiteral("clearBtn"),    QStringLiteral("TrackBar1"),
            QStringLiteral("previewBtn"),  QStringLiteral("pauseBtn"),    QStringLiteral("stopBtn"),
            QStringLiteral("snapshotBtn"), QStringLiteral("shotDirButton"), QStringLiteral("profileBox"),
            QStringLiteral("VQualityBtn"), QStringLiteral("AQualityBtn"), QStringLiteral("settingBtn"),
            QStringLiteral("pathdir"),     QStringLiteral("browseBtn"),   QStringLiteral("OpenBtn"),
            QStringLiteral("afterDoneBox"), QStringLiteral("startButton"), QStringLiteral("progressEdit"), QStringLiteral("logBtn"),
            QStringLiteral("minBtn"),      QStringLiteral("closeBtn")};
        QVERIFY2(inOrder(round, readingOrder), qPrintable(round.join(QLatin1Char(' '))));
        for (const char *always : {"aboutBtn", "helpBtn", "listview", "profileBox", "VQualityBtn", "AQualityBtn",
                                   "settingBtn", "pathdir", "browseBtn", "OpenBtn", "afterDoneBox", "startButton"})
            QVERIFY2(round.contains(QLatin1String(always)), qPrintable(round.join(QLatin1Char(' '))));

        tabTo(app, QStringLiteral("listview"), true);
        QCOMPARE(focus(app), QStringLiteral("listview"));
        app.keys({QStringLiteral("ctrl+a")});
        QTRY_COMPARE_WITH_TIMEOUT(app.send("selected"), QByteArray("2"), 5000);

        tabTo(app, QStringLiteral("profileBox"), true);
        QCOMPARE(focus(app), QStringLiteral("profileBox"));
        const QString profile = app.state().value(QStringLiteral("profile")).toString();
        app.keys({QStringLiteral("Down")});
        QTRY_VERIFY_WITH_TIMEOUT(app.state().value(QStringLiteral("profile")).toString() != profile, 5000);
        QCOMPARE(app.state().value(QStringLiteral("message")).toString(), QString());

        app.keys({QStringLiteral("ctrl+Return")});
        QTRY_VERIFY_WITH_TIMEOUT(!app.children(QStringLiteral("vidmill")).isEmpty(), 20000);

        // During the run START stops it: Space on the focused button, Y on the question.
        tabTo(app, QStringLiteral("startButton"), false);
        QCOMPARE(focus(app), QStringLiteral("startButton"));
        QVERIFY2(!app.children(QStringLiteral("vidmill")).isEmpty(), "the run ended before it could be stopped");
        app.keys({QStringLiteral("space")});
        QTRY_COMPARE_WITH_TIMEOUT(app.state().value(QStringLiteral("message")).toString(), stopQuestion, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(otherWindowActive(app), 10000);
        app.keys({QStringLiteral("y")});
        QTRY_VERIFY_WITH_TIMEOUT(app.children(QStringLiteral("vidmill")).isEmpty(), 20000);
        QVERIFY(app.statuses() != QStringList(2, QStringLiteral("100%")));
        QCOMPARE(app.state().value(QStringLiteral("message")).toString(), QString());

        // Started again, the same keys during the run only ask; Return keeps the run
        // going (No is the question's default) and it converts the rest.
        app.keys({QStringLiteral("ctrl+Return")});
        QTRY_VERIFY_WITH_TIMEOUT(!app.children(QStringLiteral("vidmill")).isEmpty(), 20000);
        app.keys({QStringLiteral("ctrl+Return")});
        QTRY_COMPARE_WITH_TIMEOUT(app.state().value(QStringLiteral("message")).toString(), stopQuestion, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(otherWindowActive(app), 10000);
        app.keys({QStringLiteral("Return")});
        QVERIFY(app.waitForStatuses(2, QStringLiteral("100%"), 300000));
        for (const QString &output : {QStringLiteral("first"), QStringLiteral("second")}) {
            const QStringList made = QDir(app.outputs()).entryList({output + QStringLiteral(".*")}, QDir::Files);
            QCOMPARE(made.size(), 1);
            QVERIFY(durationOf(app.outputs() + made.first()) > 590);
        }
        app.stop();
        QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
    }
};

int main(int argc, char **argv)
{
    return execOnPrivateDisplay<TestKeyboardFlow>(true, argc, argv);
}
#include "tst_keyboardflow.moc"
