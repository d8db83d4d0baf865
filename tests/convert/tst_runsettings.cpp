// How many encoders a run keeps busy: one per core unless the user's settings
// file in the profile folder says otherwise.

#include "convert/runsettings.h"

#include <QtTest>

using namespace qeromux;

// Checks the encoder limit against settings files written by hand, then against choices stored
// through the program's own writer, and last the list of choices offered for a core count. Each
// table row that touches a file gets a fresh temporary profile folder, so no row sees another's
// settings and the user's real profile is not read.
class TestRunSettings : public QObject
{
    Q_OBJECT
private slots:
    void encoderLimit_data()
    {
        QTest::addColumn<QByteArray>("file"); // empty: no settings file
        QTest::addColumn<int>("cores");
        QTest::addColumn<int>("limit");
        QTest::newRow("no file: one per core") << QByteArray() << 2 << 2;
        // A core count of 0 still gives a limit of 1, so a run can go on.
        QTest::newRow("no file, cores unknown") << QByteArray() << 0 << 1;
        QTest::newRow("one at a time") << QByteArray("[Run]\r\nEncoders=1\r\n") << 2 << 1;
        QTest::newRow("more than the cores") << QByteArray("[Run]\r\nEncoders=3\r\n") << 2 << 3;
        QTest::newRow("key and section in any case, blanks around") << QByteArray("[run]\r\n encoders = 4 \r\n") << 2 << 4;
        QTest::newRow("zero is passed over") << QByteArray("[Run]\r\nEncoders=0\r\n") << 2 << 2;
        QTest::newRow("not a number") << QByteArray("[Run]\r\nEncoders=two\r\n") << 2 << 2;
        // A number out of range is dropped, not cut down to the highest allowed: 65 on two cores
        // gives 2.
        QTest::newRow("too many") << QByteArray("[Run]\r\nEncoders=65\r\n") << 2 << 2;
        QTest::newRow("other section") << QByteArray("[Other]\r\nEncoders=1\r\n") << 2 << 2;
    }
    void encoderLimit()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, cores);
        QFETCH(int, limit);
        QTemporaryDir profile;
        const QString path = runSettingsPath(profile.path());
        QCOMPARE(QFileInfo(path).dir().path(), profile.path());
        // The file's scope ends before the limit is read: closing it there flushes the bytes to
        // disk.
        if (!file.isEmpty()) {
            QFile settings(path);
            QVERIFY(settings.open(QIODevice::WriteOnly));
            settings.write(file);
        }
        // The qualified name is needed because this slot has the same name and would hide the
        // function under test.
        QCOMPARE(qeromux::encoderLimit(path, cores), limit);
    }

    // A choice made in the settings dialog is kept and read back; Auto leaves
    // it to the cores.
    void keepChoice_data()
    {
        QTest::addColumn<int>("chosen");
        QTest::addColumn<int>("limitOnFourCores");
        QTest::newRow("Auto") << 0 << 4;
        QTest::newRow("one at a time") << 1 << 1;
        QTest::newRow("two") << 2 << 2;
        QTest::newRow("more than the cores") << 8 << 8;
    }
    void keepChoice()
    {
        QFETCH(int, chosen);
        QFETCH(int, limitOnFourCores);
        QTemporaryDir profile;
        const QString path = runSettingsPath(profile.path());
        QVERIFY(keepChosenEncoders(path, 3).ok()); // a choice made before is replaced
        QVERIFY(keepChosenEncoders(path, chosen).ok());
        // Auto is kept as 0 and must read back as 0, not as the core count it leads to.
        QCOMPARE(chosenEncoders(path), chosen);
        QCOMPARE(qeromux::encoderLimit(path, 4), limitOnFourCores);
    }

    void choices_data()
    {
        QTest::addColumn<int>("cores");
        QTest::addColumn<QString>("last");
        QTest::newRow("two cores: up to 8") << 2 << QStringLiteral("8");
        QTest::newRow("twelve cores: up to 12") << 12 << QStringLiteral("12");
    }
    void choices()
    {
        QFETCH(int, cores);
        QFETCH(QString, last);
        const QStringList offered = encoderChoices(cores);
        QCOMPARE(offered.first(), QStringLiteral("Auto (one per core)"));
        QCOMPARE(offered.at(1), QStringLiteral("1"));
        // The last choice is the larger of 8 and the core count: 2 gives 8, 12 gives 12.
        QCOMPARE(offered.last(), last);
    }
};

QTEST_GUILESS_MAIN(TestRunSettings)
#include "tst_runsettings.moc"
