// The profile list of the main window: grouped under headers that cannot be chosen,
// while every other part of the program knows a profile by its stored position.
#include "profiles/profileaccess.h"
#include "profiles/profilebox.h"

#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

using namespace qeromux;
using namespace Qt::StringLiterals;

// Each test fills a box of its own with the built-in names followed by one user name, so the index
// in names() is the stored position the box must report, whatever row its list gives that profile.
class TestProfileBox : public QObject
{
    Q_OBJECT

    static QStringList names() { return builtInProfileNames() + QStringList{u"My phone (*.mp4)"_s}; }

private slots:
    void positionsAreTheStoredOnes()
    {
        ProfileBox box;
        box.setProfileNames(names());
        QCOMPARE(box.profileNames(), names());
        QCOMPARE(box.positionShown(), 0);
        for (int position = 0; position < names().size(); ++position) {
            box.showPosition(position);
            QCOMPARE(box.positionShown(), position);
            QCOMPARE(box.currentText(), names().at(position));
        }
        // Position -1 means no choice: the box then shows no text at all, rather than a header.
        box.showPosition(-1);
        QCOMPARE(box.positionShown(), -1);
        QCOMPARE(box.currentText(), QString());
        // The headers are lines of their own that cannot be chosen.
        QCOMPARE(box.count(), names().size() + 5);
        // Row 0 is taken by a header, so a row of the list must not be used as a stored position.
        QCOMPARE(box.itemText(0), u"iPhone and iPad today"_s);
        const auto *items = qobject_cast<QStandardItemModel *>(box.model());
        // The test fails if either flag is set, because a header must be neither enabled nor
        // selectable.
        QVERIFY(!(items->item(0)->flags() & (Qt::ItemIsEnabled | Qt::ItemIsSelectable)));
        QVERIFY(items->item(1)->flags() & Qt::ItemIsEnabled);
    }

    // The keys step from profile to profile over the headers between the groups.
    void keysPassOverHeaders_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("to");
        QTest::newRow("down into the next group") << u"iPhone/iPad HEVC 1080p HDR (*.mp4)"_s << int(Qt::Key_Down)
                                                  << u"iPhone MPEG-4 480x320 (*.mp4)"_s;
        QTest::newRow("up into the group before") << u"iPhone MPEG-4 480x320 (*.mp4)"_s << int(Qt::Key_Up)
                                                  << u"iPhone/iPad HEVC 1080p HDR (*.mp4)"_s;
        // Only a header lies above the first profile, so Up has nowhere to go and the choice
        // stays.
        QTest::newRow("up from the first profile") << u"iPhone/iPad H.264 720p (*.mp4)"_s << int(Qt::Key_Up)
                                                   << u"iPhone/iPad H.264 720p (*.mp4)"_s;
        QTest::newRow("Home") << u"iPod H.264 640x480 (*.mp4)"_s << int(Qt::Key_Home) << u"iPhone/iPad H.264 720p (*.mp4)"_s;
        QTest::newRow("End") << u"iPod MPEG-4 320x240 (*.mp4)"_s << int(Qt::Key_End) << u"My phone (*.mp4)"_s;
        QTest::newRow("down to the user's own") << u"iPod nano MPEG-4 640x480 (*.mp4)"_s << int(Qt::Key_Down)
                                                << u"My phone (*.mp4)"_s;
    }
    void keysPassOverHeaders()
    {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(QString, to);
        ProfileBox box;
        box.setProfileNames(names());
        box.showPosition(int(names().indexOf(from)));
        // The spy is made after showPosition, so it records only what the key press emits.
        QSignalSpy chosen(&box, &QComboBox::activated);
        QTest::keyClick(&box, Qt::Key(key));
        QCOMPARE(box.currentText(), to);
        QCOMPARE(box.positionShown(), int(names().indexOf(to)));
        // The signal carries a list row, and the stored position is read from that row's UserRole
        // value, which must not be negative. No signal at all also passes, as for a key that moves
        // nothing.
        for (const QList<QVariant> &signal : chosen)
            QVERIFY(box.itemData(signal.at(0).toInt(), Qt::UserRole).toInt() >= 0);
    }

    // A typed letter that matches a header takes the profile after it.
    void typedLettersNeverShowAHeader()
    {
        ProfileBox box;
        box.setProfileNames(names());
        // One box takes all the letters, so each search starts from the choice the letter before
        // it left.
        for (const QString &typed : {u"i"_s, u"i"_s, u"i"_s, u"c"_s, u"m"_s, u"i"_s}) {
            QTest::keyClicks(&box, typed);
            QVERIFY2(box.positionShown() >= 0, qPrintable(box.currentText()));
        }
    }
};

QTEST_MAIN(TestProfileBox)
#include "tst_profilebox.moc"
