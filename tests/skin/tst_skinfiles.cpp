// The window code loads the skin by file name and places each picture at a
// fixed size, so every file must exist, load, have that size and not be blank.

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

    const auto row = [](const QString &file, QSize size) { QTest::newRow(qPrintable(file)) << file << size; };
    row(QStringLiteral("background.png"), {795, 562});
    row(QStringLiteral("playpanel.png"), {263, 196});
    row(QStringLiteral("listpanel.png"), {481, 338});
    row(QStringLiteral("logo.png"), {411, 91});
    row(QStringLiteral("arrow-down.png"), {9, 6});
    row(QStringLiteral("qeromux.png"), {256, 256});
    row(QStringLiteral("qeromux-48.png"), {48, 48});
    row(QStringLiteral("start-a.bmp"), {172, 98});
    row(QStringLiteral("start-e.bmp"), {172, 98});

    const struct { const char *name; QSize size; } buttons[] = {
        {"min", {28, 20}},      {"close", {20, 18}},    {"add", {63, 61}},      {"trim", {63, 61}},
        {"crop", {63, 61}},     {"effect", {63, 61}},   {"about", {63, 61}},    {"help", {60, 61}},
        {"moveup", {76, 21}},   {"movedown", {76, 21}}, {"remove", {76, 21}},   {"clear", {76, 21}},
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

    const QString path = qEnvironmentVariable("QEROMUX_APP_DIR") + QStringLiteral("/skin/") + file;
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
