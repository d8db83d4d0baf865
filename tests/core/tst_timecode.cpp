/*
 * Checks the conversion between hh:mm:ss texts and whole seconds, in both directions. The rows
 * expect a text to be read by position, two characters each from offsets 0, 3 and 6, with neither
 * the separators nor the range of a field looked at. A field that is no number ends in a
 * ConvertError that quotes it.
 */
#include "tools/converterror.h"
#include "tools/timecode.h"

#include <QtTest>

using namespace qeromux;

class TestTimeCode : public QObject
{
    Q_OBJECT
private slots:
    void toSeconds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("error");
        const auto ok = [](const char *name, const char *text, int seconds) {
            QTest::newRow(name) << QString::fromUtf8(text) << seconds << QString();
        };
        // The 0 only fills the column: when the error comes, toSeconds() compares the message and
        // not the seconds.
        const auto bad = [](const char *name, const char *text, const char *error) {
            QTest::newRow(name) << QString::fromUtf8(text) << 0 << QString::fromUtf8(error);
        };
        ok("empty", "", 0);
        ok("zero", "00:00:00", 0);
        ok("one hour", "01:00:00", 3600);
        // 1 * 60 + 23 = 83; what follows the eighth character is dropped, not rounded.
        ok("prober length with hundredths", "00:01:23.45", 83);
        // 99 * 60 = 5940.
        ok("fields are not range checked", "00:99:00", 5940);
        ok("separators are not looked at", "01x02y03", 3723);
        ok("leading blank in a field", " 1: 2: 3", 3723);
        ok("last second of a day", "23:59:59", 86399);
        bad("no duration", "--:--:--", "'--' is not a valid integer value");
        // A one-digit hour shifts all fields: the first two characters are "0:", and the first bad
        // field is the one reported.
        bad("short text takes in a colon", "0:01:23", "'0:' is not a valid integer value");
        // Only a wholly empty text counts as 0; here nothing is left at offset 6, so the seconds
        // field is empty and fails.
        bad("missing seconds field", "00:01", "'' is not a valid integer value");
        bad("letters", "aa:00:00", "'aa' is not a valid integer value");
        bad("trailing blank", "1 :00:00", "'1 ' is not a valid integer value");
    }
    void toSeconds()
    {
        QFETCH(QString, text);
        QFETCH(int, seconds);
        QFETCH(QString, error);
        try {
            // Both mismatches are caught: a text that converts against expectation fails at the
            // check below, and an unexpected error fails in the catch, as its message differs from
            // the empty text.
            const int result = timeTextToSeconds(text);
            QVERIFY2(error.isEmpty(), "a conversion error was expected");
            QCOMPARE(result, seconds);
        } catch (const ConvertError &e) {
            QCOMPARE(e.message(), error);
        }
    }

    void toText_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << QStringLiteral("00:00:00");
        QTest::newRow("59") << 59 << QStringLiteral("00:00:59");
        QTest::newRow("60") << 60 << QStringLiteral("00:01:00");
        QTest::newRow("83") << 83 << QStringLiteral("00:01:23");
        QTest::newRow("3599") << 3599 << QStringLiteral("00:59:59");
        QTest::newRow("3600") << 3600 << QStringLiteral("01:00:00");
        QTest::newRow("3725") << 3725 << QStringLiteral("01:02:05");
        QTest::newRow("86399") << 86399 << QStringLiteral("23:59:59");
    }
    void toText()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(secondsToTimeText(seconds), text);
        // Holds for these rows because their texts are in the plain form; "00:99:00" would come
        // back as "01:39:00".
        QCOMPARE(timeTextToSeconds(text), seconds); // and back
    }
};

QTEST_GUILESS_MAIN(TestTimeCode)
#include "tst_timecode.moc"
