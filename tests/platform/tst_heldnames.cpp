// Files whose names are no UTF-8: Qt's text of such a name reaches no file, so the
// file is reached through a stand-in link whose name Qt can hold.

#include "platform/heldnames.h"

#include <QtTest>

#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qeromux::platform;

namespace {

// Makes a file under the exact bytes given, holding its own name as content.
bool makeFile(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, path.constData(), size_t(path.size())) == path.size();
    return ::close(fd) == 0 && written;
}

} // namespace

class TestHeldNames : public QObject
{
    Q_OBJECT
    QTemporaryDir m_root;
    QByteArray bytes(const QByteArray &name) const { return QFile::encodeName(m_root.path()) + '/' + name; }
    QString links() const { return m_root.filePath(QStringLiteral("links")); }

private slots:
    void initTestCase()
    {
        QVERIFY(::mkdir(bytes("folder \xe9").constData(), 0700) == 0);
    }

    void cleanupTestCase()
    {
        // Qt lists no name that is no UTF-8, so it could not remove the folder.
        std::filesystem::remove_all(QFile::encodeName(m_root.path()).toStdString());
    }

    void heldPath_data()
    {
        QTest::addColumn<QByteArray>("name");  // below the test's folder
        QTest::addColumn<QString>("shownName"); // the name of the path given; empty: the path itself
        QTest::newRow("UTF-8 name") << QByteArray("caf\xc3\xa9 clip.flv") << QString();
        QTest::newRow("a byte that is no UTF-8") << QByteArray("caf\xe9 clip.flv") << QStringLiteral("caf\uFFFD clip.flv");
        QTest::newRow("bytes cut off in the middle of a letter") << QByteArray("caf\xc3.flv") << QStringLiteral("caf\uFFFD.flv");
        QTest::newRow("a folder that is no UTF-8") << QByteArray("folder \xe9/clip.flv") << QStringLiteral("clip.flv");
    }
    void heldPath()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, shownName);
        const QByteArray path = bytes(name);
        QVERIFY(makeFile(path));
        QCOMPARE(holdsAsText(path), shownName.isEmpty());
        const QString held = qeromux::platform::heldPath(path, links());
        QVERIFY(!held.isEmpty());
        if (shownName.isEmpty()) {
            QCOMPARE(held, QFile::decodeName(path));
        } else {
            QVERIFY2(held.startsWith(links() + u'/'), qPrintable(held));
            QCOMPARE(QFileInfo(held).fileName(), shownName);
        }
        // It reaches the very file, and comes again the same.
        QFile file(held);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), path);
        QCOMPARE(qeromux::platform::heldPath(path, links()), held);
    }

    // Names that read alike as text are two files, each with a link of its own.
    void alikeNamesKeepApart()
    {
        const QByteArray first = bytes("twin \xe8.flv");
        const QByteArray second = bytes("twin \xe9.flv");
        QVERIFY(makeFile(first) && makeFile(second));
        QCOMPARE(QFile::decodeName(first), QFile::decodeName(second));
        QFile one(qeromux::platform::heldPath(first, links()));
        QFile other(qeromux::platform::heldPath(second, links()));
        QVERIFY(one.fileName() != other.fileName());
        QVERIFY(one.open(QIODevice::ReadOnly) && other.open(QIODevice::ReadOnly));
        QCOMPARE(one.readAll(), first);
        QCOMPARE(other.readAll(), second);
    }

    void localFileBytes_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("a byte that is no UTF-8") << QUrl::fromEncoded("file:///tmp/caf%E9.flv") << QByteArray("/tmp/caf\xe9.flv");
        QTest::newRow("UTF-8 and a blank") << QUrl::fromEncoded("file:///tmp/caf%C3%A9%20x.flv")
                                           << QByteArray("/tmp/caf\xc3\xa9 x.flv");
        QTest::newRow("made from a path") << QUrl::fromLocalFile(QStringLiteral("/tmp/a #1.flv")) << QByteArray("/tmp/a #1.flv");
        QTest::newRow("not a local file") << QUrl(QStringLiteral("https://example.org/a.flv")) << QByteArray();
    }
    void localFileBytes()
    {
        QFETCH(QUrl, url);
        QFETCH(QByteArray, path);
        QCOMPARE(qeromux::platform::localFileBytes(url), path);
    }
};

QTEST_GUILESS_MAIN(TestHeldNames)
#include "tst_heldnames.moc"
