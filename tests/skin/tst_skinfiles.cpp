// The window code loads the skin by file name and places each picture at a
// fixed size, so every file must exist, load, have that size and not be blank.
// Screens scaled by two get "name@2x" files: twice the pixels, the same picture.

#include <QFile>
#include <QImage>
#include <QTest>
#include <QtEndian>

class SkinFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void files_data();
    void files();
};

void SkinFilesTest::files_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("sameAs"); // for a file drawn twice as fine: the plain one

    const auto row = [](const QString &file, QSize size, bool twice = true) {
        QTest::newRow(qPrintable(file)) << file << size << QString();
        if (!twice)
            return;
        const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
        const QString fine = file.left(dot) + QStringLiteral("@2x") + file.mid(dot);
        QTest::newRow(qPrintable(fine)) << fine << size * 2 << file;
    };
    row(QStringLiteral("background.png"), {795, 562});
    row(QStringLiteral("playpanel.png"), {263, 196});
    row(QStringLiteral("listpanel.png"), {481, 338});
    row(QStringLiteral("logo.png"), {411, 91});
    row(QStringLiteral("arrow-down.png"), {9, 6});
    row(QStringLiteral("qeromux.png"), {256, 256}, false);
    row(QStringLiteral("qeromux-48.png"), {48, 48}, false);
    row(QStringLiteral("start-a.bmp"), {172, 98});
    row(QStringLiteral("start-e.bmp"), {172, 98});

    const struct { const char *name; QSize size; } buttons[] = {
        {"min", {28, 20}},      {"close", {20, 18}},    {"add", {63, 61}},      {"trim", {63, 61}},
        {"crop", {63, 61}},     {"effect", {63, 61}},   {"about", {63, 61}},    {"help", {60, 61}},
        {"moveup", {84, 21}},   {"movedown", {84, 21}}, {"remove", {84, 21}},   {"clear", {84, 21}},
        {"setting", {25, 25}},  {"browse", {48, 23}},   {"open", {39, 23}},     {"log", {22, 22}},
        {"play", {29, 28}},     {"pause", {29, 28}},    {"stop", {29, 28}},     {"snapshot", {29, 28}},
        {"shotdir", {29, 28}},  {"start", {172, 98}},
    };
    for (const auto &b : buttons) {
        for (const char *look : {"normal", "hover", "pressed", "disabled"})
            row(QStringLiteral("%1_%2.png").arg(QLatin1String(b.name), QLatin1String(look)), b.size);
    }
}

void SkinFilesTest::files()
{
    QFETCH(QString, file);
    QFETCH(QSize, size);
    QFETCH(QString, sameAs);

    const QString folder = qEnvironmentVariable("QEROMUX_APP_DIR") + QStringLiteral("/skin/");
    const QString path = folder + file;
    const QImage image(path);
    QVERIFY2(!image.isNull(), qPrintable(path));
    QCOMPARE(image.size(), size);

    bool drawn = false;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height() && !drawn; ++y) {
        for (int x = 0; x < argb.width() && !drawn; ++x)
            drawn = qAlpha(argb.pixel(x, y)) > 0;
    }
    QVERIFY2(drawn, "picture is fully transparent");

    if (!sameAs.isEmpty()) {
        // Brought down to the plain size it is the plain picture, but for the edges
        // that the finer one draws more exactly.
        const QImage plain = QImage(folder + sameAs).convertToFormat(QImage::Format_ARGB32);
        const QImage down = argb.scaled(plain.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        qint64 difference = 0;
        for (int y = 0; y < plain.height(); ++y) {
            for (int x = 0; x < plain.width(); ++x) {
                const QRgb a = plain.pixel(x, y), b = down.pixel(x, y);
                difference += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b)) + qAbs(qAlpha(a) - qAlpha(b));
            }
        }
        const double perChannel = double(difference) / (4.0 * plain.width() * plain.height());
        QVERIFY2(perChannel < 6, qPrintable(QString::number(perChannel)));
    }

    if (file.endsWith(QLatin1String(".bmp"))) {
        // Pictures for the start button are plain 24-bit bitmaps.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray header = f.read(30);
        QCOMPARE(header.left(2), QByteArray("BM"));
        QCOMPARE(qFromLittleEndian<quint16>(header.constData() + 28), quint16(24));
    }
}

QTEST_GUILESS_MAIN(SkinFilesTest)
#include "tst_skinfiles.moc"
