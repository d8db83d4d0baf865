// The desktop's opener run as a program of its own: a stand-in script takes its
// place, records what it was asked to open and ends with the exit code of a case.

#include "platform/desktopopener.h"

#include <QtTest>

using namespace qeromux::platform;

// Checks how the opener's exit code becomes signals and how a URL is worded for the user. Each row
// of exitCodes_data goes through open(), the end of the script and then the file the script left
// behind, so one run proves both the signals and the argument. A program that can't be started
// takes the other path, where open() itself returns false. The slots share no state.
class TestDesktopOpener : public QObject
{
    Q_OBJECT
private slots:
    void exitCodes_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<bool>("fails");
        const QUrl folder = QUrl::fromLocalFile(QStringLiteral("/tmp/my clips"));
        QTest::newRow("opened") << 0 << folder << "/tmp/my clips" << false;
        QTest::newRow("no method available") << 3 << folder << "/tmp/my clips" << true;
        QTest::newRow("file not found") << 2 << folder << "/tmp/my clips" << true;
        // A web address goes out percent-encoded, so "b c" arrives as "b%20c", while the local
        // folder above arrives as a plain path with its blank kept.
        QTest::newRow("the program it chose failed") << 4 << QUrl(QStringLiteral("https://example.org/help?a=b c"))
                                                     << "https://example.org/help?a=b%20c" << true;
    }
    void exitCodes()
    {
        QFETCH(int, exitCode);
        QFETCH(QUrl, url);
        QFETCH(QString, argument);
        QFETCH(bool, fails);
        QTemporaryDir dir;
        const QString script = dir.filePath(QStringLiteral("opener"));
        const QString asked = dir.filePath(QStringLiteral("asked"));
        {
            // The block closes the file before the script is started, as Linux refuses to execute
            // a file still open for writing.
            QFile file(script);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // printf adds no line end, so the recorded bytes compare exactly with the argument.
            file.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\nexit %2\n").arg(asked).arg(exitCode).toUtf8());
        }
        QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        DesktopOpener opener(script);
        QSignalSpy failed(&opener, &DesktopOpener::failed);
        QSignalSpy ended(&opener, &DesktopOpener::openerEnded);
        QVERIFY(opener.open(url));
        QTRY_COMPARE(ended.size(), 1);
        // Counted without a further wait, so failed has to be out by the time openerEnded is seen.
        QCOMPARE(failed.size(), fails ? 1 : 0);
        if (fails)
            QCOMPARE(failed.first().first().toUrl(), url);
        QFile file(asked);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), argument);
    }

    void missingOpener()
    {
        DesktopOpener opener(QStringLiteral("/nonexistent/xdg-open"));
        QSignalSpy failed(&opener, &DesktopOpener::failed);
        QVERIFY(!opener.open(QUrl::fromLocalFile(QStringLiteral("/tmp"))));
        // Runs the event loop, so that a failed signal sent late would still be counted.
        QTest::qWait(100);
        QCOMPARE(failed.size(), 0); // the caller says so at once
    }

    void message_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("text");
        QTest::newRow("folder") << QUrl::fromLocalFile(QStringLiteral("/home/ann/QERO/")) << "Can't open /home/ann/QERO/ !";
        QTest::newRow("web address") << QUrl(QStringLiteral("https://example.org/")) << "Can't open https://example.org/ !";
    }
    void message()
    {
        QFETCH(QUrl, url);
        QFETCH(QString, text);
        QCOMPARE(cantOpenText(url), text);
    }
};

QTEST_GUILESS_MAIN(TestDesktopOpener)
#include "tst_desktopopener.moc"
