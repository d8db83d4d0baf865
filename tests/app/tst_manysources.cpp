// Forty sources handed to the built qeromux at once by a later start: read two at a
// time (the "Jobs at once" chosen) by a counting stand-in in front of the real vidmill,
// listed in the order given while the window goes on answering, the unreadable ones
// told once, and START pressed during the read waiting for the last file.

#include "tests/common/appsession.h"
#include "tests/common/countingprober.h"
#include "tests/common/testclips.h"
#include "tests/preview/displaytestmain.h"

#include <QtNetwork>
#include <QtTest>

using namespace appsession;

class TestManySources : public QObject
{
    Q_OBJECT
    QTemporaryDir m_root;
    QString notes() const { return m_root.filePath(QStringLiteral("notes")); }

private slots:
    void initTestCase()
    {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(), "xdotool is missing (scripts/setup-deps.sh)");
        // The program's own vidmill goes on under another name behind the stand-in.
        const QString folder = AppSession::programFolder();
        QVERIFY(!folder.isEmpty());
        QVERIFY(QFile::rename(folder + QStringLiteral("/vidmill"), folder + QStringLiteral("/vidmill-real")));
        QVERIFY(countingprober::write(folder, notes(), folder + QStringLiteral("/vidmill-real")));
    }

    void fortySourcesAtOnce()
    {
        // 33 rows of video (one held until the test lets it go, one named twice) and
        // seven of no video (one named twice), in an order that mixes them.
        const QString made = m_root.filePath(QStringLiteral("made.flv"));
        QVERIFY(testclips::make(made, testclips::Kind::FlashVideo, 2));
        const QList<int> unreadable{3, 11, 17, 24, 30, 36};
        constexpr int held = 8, goodTwice = 20, unreadableTwice = 38;
        QStringList files, rows;
        QString told;
        int probes = 0;
        for (int i = 0; i < 40; ++i) {
            QString path;
            if (i == goodTwice) {
                path = files.at(5);
            } else if (i == unreadableTwice) {
                path = files.at(11);
            } else if (unreadable.contains(i)) {
                path = m_root.filePath(QStringLiteral("notes %1.flv").arg(i, 2, 10, QLatin1Char('0')));
                QFile text(path);
                QVERIFY(text.open(QIODevice::WriteOnly));
                text.write("these are notes, not a video\n");
                told += QStringLiteral("\n\"%1\" is not valid and fails to load.").arg(path);
                ++probes;
            } else {
                path = m_root.filePath((i == held ? QStringLiteral("slow %1.flv") : QStringLiteral("clip %1.flv"))
                                           .arg(i, 2, 10, QLatin1Char('0')));
                QVERIFY(QFile::copy(made, path));
                ++probes;
            }
            files << path;
            if (!unreadable.contains(i) && i != unreadableTwice)
                rows << QFileInfo(path).fileName();
        }
        told = QStringLiteral("%1 video or audio files were not added:\n").arg(unreadable.size()) + told;

        AppSession app(m_root.path());
        const QString profile = app.home() + QStringLiteral("/Documents/QERO/Qeromux/profile");
        QVERIFY(QDir().mkpath(profile));
        QFile settings(profile + QStringLiteral("/run.ini"));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[Run]\r\nEncoders=2\r\n");
        settings.close();
        QVERIFY(app.start());

        QProcess later;
        later.setProcessEnvironment(app.environment());
        later.setProcessChannelMode(QProcess::ForwardedChannels);
        later.start(AppSession::program(), files);
        QVERIFY(later.waitForFinished(60000));
        QCOMPARE(later.exitCode(), 0);

        // While the held file is read, every other file is read too, two at a time, and
        // the rows before it stand.
        QTRY_VERIFY_WITH_TIMEOUT(countingprober::probed(notes()).size() == probes && countingprober::running(notes()) == 1,
                                 120000);
        const QStringList before = rows.mid(0, int(rows.indexOf(QFileInfo(files.at(held)).fileName())));
        QTRY_COMPARE_WITH_TIMEOUT(app.column("source"), before, 20000);
        QCOMPARE(app.send("text Form1 progressEdit"), QStringLiteral("Reading %1 of 40 \u2026").arg(held).toUtf8());
        // The window answers: a press on a row selects it.
        QVERIFY(app.pressCell(2, 0));
        QCOMPARE(app.send("selected"), QByteArray("1"));
        // START asks; No waits for the last file.
        QVERIFY(app.press("Form1 startButton"));
        QTRY_COMPARE_WITH_TIMEOUT(app.state().value(QStringLiteral("message")).toString(),
                                  QStringLiteral("Files are still being read (%1 of 40). Start with the %2 jobs already in "
                                                 "the list?")
                                      .arg(held)
                                      .arg(before.size()),
                                  10000);
        app.keysToMessage({QStringLiteral("alt+n")});
        QTRY_COMPARE_WITH_TIMEOUT(app.state().value(QStringLiteral("message")).toString(), QString(), 10000);
        QCOMPARE(app.state().value(QStringLiteral("progress")).toString(), QString());

        // Once the held file is read: all rows in the order given, one box for the files
        // of no video, each once, and then the run.
        QVERIFY(countingprober::release(notes()));
        QTRY_COMPARE_WITH_TIMEOUT(app.state().value(QStringLiteral("message")).toString(), told, 60000);
        QCOMPARE(app.column("source"), rows);
        QCOMPARE(countingprober::probed(notes()).size(), probes);
        QVERIFY2(countingprober::mostAtOnce(notes()) <= 2, qPrintable(QString::number(countingprober::mostAtOnce(notes()))));
        app.keysToMessage({QStringLiteral("Return")});
        QTRY_VERIFY_WITH_TIMEOUT(!app.state().value(QStringLiteral("progress")).toString().isEmpty(), 20000);

        QVERIFY(app.press("Form1 startButton"));
        QTRY_COMPARE_WITH_TIMEOUT(app.state().value(QStringLiteral("message")).toString(),
                                  QStringLiteral("Stop converting? The jobs not finished go back to ready."), 10000);
        app.keysToMessage({QStringLiteral("alt+y")});
        QTRY_VERIFY_WITH_TIMEOUT(app.state().value(QStringLiteral("progress")).toString().isEmpty(), 30000);
        QVERIFY(!app.send("text Form1 progressEdit").startsWith("Reading"));
        QVERIFY(app.close());
    }
};

int main(int argc, char **argv)
{
    return execOnPrivateDisplay<TestManySources, QCoreApplication>(true, argc, argv);
}

#include "tst_manysources.moc"
