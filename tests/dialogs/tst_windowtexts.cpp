// Every text of every window can be read: none cut by its control, each standing
// out from what it is drawn on by 4.5:1 or more, on screens scaled by 1, 1.5 and 2.
// Each scale runs in a child process of this test, since the scale is fixed when
// the application starts.

#include "convert/statusline.h"
#include "dialogs/aboutbox.h"
#include "dialogs/logwindow.h"
#include "dialogs/trimwindow.h"
#include "profiles/saveasfrm.h"
#include "tests/dialogs/editdialogfixture.h"
#include "ui/contrast.h"
#include "ui/elidingcombobox.h"
#include "ui/imagebutton.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QTreeView>
#include <QtTest>

using namespace qeromux;

namespace {

QString where(const QWidget &control)
{
    return control.window()->objectName() + QLatin1Char('/') + control.objectName() + QLatin1Char(' ');
}

int widest(const QFontMetrics &metrics, const QString &text)
{
    int width = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        width = qMax(width, metrics.horizontalAdvance(line));
    return width;
}

// The room each kind of control leaves its text, and the texts it may show.
QStringList cutTexts(const QWidget &window)
{
    QStringList faults;
    const auto check = [&](const QWidget &control, const QString &text, int room, const QFontMetrics &metrics) {
        if (!text.isEmpty() && widest(metrics, text) > room)
            faults << where(control) + QLatin1Char('"') + text + QStringLiteral("\" needs %1, has %2").arg(widest(metrics, text)).arg(room);
    };
    for (const QLabel *label : window.findChildren<QLabel *>()) {
        if (label->isVisibleTo(&window) && !label->wordWrap() && label->pixmap().isNull() && label->textFormat() != Qt::RichText)
            check(*label, label->text(), label->contentsRect().width() - 2 * label->margin(), label->fontMetrics());
    }
    for (const QPushButton *button : window.findChildren<QPushButton *>()) {
        if (button->isVisibleTo(&window))
            check(*button, button->text(), button->width() - 8, button->fontMetrics());
    }
    for (const ImageButton *button : window.findChildren<ImageButton *>()) {
        QFont font = button->font();
        font.setPixelSize(11); // as the button draws its caption, centred: its leading blanks keep it off the picture
        if (button->isVisibleTo(&window))
            check(*button, button->text(), button->width() - 8, QFontMetrics(font));
    }
    for (const QComboBox *box : window.findChildren<QComboBox *>()) {
        // The profile and After Done boxes shorten a long text by design and show it whole as their hint.
        if (!box->isVisibleTo(&window) || qobject_cast<const ElidingComboBox *>(box))
            continue;
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = box->isEditable();
        const int room = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box).width();
        for (int i = 0; i < box->count(); ++i)
            check(*box, box->itemText(i), room, box->fontMetrics());
    }
    for (const QGroupBox *group : window.findChildren<QGroupBox *>()) {
        if (group->isVisibleTo(&window))
            check(*group, group->title(), group->width() - 16, group->fontMetrics());
    }
    for (const QHeaderView *header : window.findChildren<QHeaderView *>()) {
        if (!header->isVisibleTo(&window) || !header->model())
            continue;
        for (int i = 0; i < header->count(); ++i)
            check(*header, header->model()->headerData(i, header->orientation()).toString(), header->sectionSize(i) - 8,
                  header->fontMetrics());
    }
    return faults;
}

// The text's own colour, and how it stands out from the worst part of what lies
// under it: the window drawn with and without the text, the changed pixels being
// the letters.
double renderedContrast(QWidget &window, QWidget &control, const std::function<void(bool)> &showText)
{
    const QRect area(control.mapTo(&window, QPoint(0, 0)), control.size());
    const QImage with = window.grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    showText(false);
    const QImage without = window.grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    showText(true);
    QColor text;
    double strongest = 0;
    QList<QColor> grounds;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            const QColor ink = with.pixelColor(x, y);
            const QColor ground = without.pixelColor(x, y);
            if (ink == ground)
                continue;
            grounds << ground;
            if (const double ratio = contrastRatio(ink, ground); ratio > strongest) {
                strongest = ratio;
                text = ink;
            }
        }
    }
    if (grounds.isEmpty())
        return 21;
    // A glint of a few pixels is no background: the ground counted is the worst
    // of all but the twentieth part of the pixels under the letters.
    QList<double> ratios;
    for (const QColor &ground : std::as_const(grounds))
        ratios << contrastRatio(text, ground);
    std::sort(ratios.begin(), ratios.end());
    return ratios.at(ratios.size() / 20);
}

QStringList faintTexts(QWidget &window)
{
    QStringList faults;
    const auto check = [&](QWidget &control, const QString &text, const std::function<void(bool)> &showText) {
        if (text.trimmed().isEmpty() || !control.isVisibleTo(&window) || !control.isEnabled())
            return;
        const double ratio = renderedContrast(window, control, showText);
        if (ratio < readableContrast)
            faults << where(control) + QLatin1Char('"') + text + QStringLiteral("\" at %1:1").arg(ratio, 0, 'f', 2);
    };
    for (QLabel *label : window.findChildren<QLabel *>()) {
        const QString text = label->text();
        check(*label, text, [label, text](bool shown) { label->setText(shown ? text : QString()); });
    }
    for (QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
        const QString text = button->text();
        check(*button, text, [button, text](bool shown) { button->setText(shown ? text : QString()); });
    }
    // Typed and listed texts: their colours as the style gives them.
    for (const QWidget *box : window.findChildren<QWidget *>()) {
        if (!box->isVisibleTo(&window) || !box->isEnabled()
            || !(qobject_cast<const QComboBox *>(box) || qobject_cast<const QLineEdit *>(box) || qobject_cast<const QTreeView *>(box)))
            continue;
        const QPalette &palette = box->palette();
        for (const auto &[ink, ground] : {std::pair{QPalette::Text, QPalette::Base}, {QPalette::HighlightedText, QPalette::Highlight}}) {
            const double ratio = contrastRatio(palette.color(ink), palette.color(ground));
            if (ratio < readableContrast)
                faults << where(*box) + QStringLiteral("%1 on %2 at %3:1").arg(palette.color(ink).name(), palette.color(ground).name()).arg(ratio, 0, 'f', 2);
        }
    }
    return faults;
}

QStringList unreadable(QWidget &window)
{
    QCoreApplication::processEvents();
    return cutTexts(window) + faintTexts(window);
}

// Every window of the program, each as it first shows, with its faults.
QStringList allWindows()
{
    EditDialogFixture f;
    TForm1 &form = *f.form;
    form.show();
    const int row = f.addJob(QStringLiteral("/nowhere/a clip with a long name.flv"));
    // A profile of the program's own, so the settings dialog has its library to show.
    f.editJob(row, [&](TStartRecord &job) { job.profileName = ui(form).profileBox->profileNames().constFirst(); });
    f.select(row);
    ui(form).trimBtn->setEnabled(true);
    ui(form).CropBtn->setEnabled(true);
    ui(form).effectBtn->setEnabled(true);
    QStringList faults = unreadable(form);
    // While converting the text lies over the filled bar; a snapshot names its file as a link.
    ui(form).ProgressBar1->setValue(100);
    ui(form).progressEdit->setText(progressLineText(RunCounts{.queued = 1, .done = 0, .working = 1}, 75).replace(QStringLiteral("%p"), QStringLiteral("100")));
    ui(form).progressEdit->adjustSize();
    faults += faintTexts(form);
    ui(form).progressEdit->setText(snapshotNoticeText(f.root.filePath(QStringLiteral("shot.flv-1.bmp"))));
    ui(form).progressEdit->adjustSize();
    faults += faintTexts(form);

    const auto inside = [&](const char *name, void (TForm1::*handler)()) {
        if (!f.inDialog([&] { form.guard([&] { (form.*handler)(); }); }, [&](QDialog &dialog) { faults += unreadable(dialog); }))
            faults << QString::fromLatin1(name) + QStringLiteral(" did not open");
    };
    inside("Trim", &TForm1::trimBtnClick);
    inside("Crop", &TForm1::CropBtnClick);
    inside("Effect", &TForm1::effectBtnClick);
    inside("Settings", &TForm1::settingBtnClick);

    form.saveasFrm()->show();
    faults += unreadable(*form.saveasFrm());
    form.saveasFrm()->hide();
    TaboutFrm about(Skin(f.appDir).path(QStringLiteral("logo.png")), [](const QUrl &) {}, &form);
    about.show();
    faults += unreadable(about);
    form.logFrm()->show();
    faults += unreadable(*form.logFrm());
    return faults;
}

} // namespace

class TestWindowTexts : public QObject
{
    Q_OBJECT

private slots:
    // The measure itself, on pairs whose ratios the WCAG rule's own examples give.
    void contrastOfKnownPairs_data()
    {
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("ground");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("white on white") << QColor(Qt::white) << QColor(Qt::white) << 1.0;
        QTest::newRow("grey 777 on white") << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.48;
        QTest::newRow("white on grey 767676") << QColor(Qt::white) << QColor(0x76, 0x76, 0x76) << 4.54;
        QTest::newRow("blue on near black") << QColor(Qt::blue) << QColor(0x04, 0x20, 0x24) << 1.98;
    }

    void contrastOfKnownPairs()
    {
        QFETCH(QColor, text);
        QFETCH(QColor, ground);
        QFETCH(double, ratio);
        QVERIFY2(qAbs(contrastRatio(text, ground) - ratio) < 0.01, qPrintable(QString::number(contrastRatio(text, ground))));
    }

    void readableAtScale_data()
    {
        QTest::addColumn<QString>("scale");
        QTest::newRow("1") << QStringLiteral("1");
        QTest::newRow("1.5") << QStringLiteral("1.5");
        QTest::newRow("2") << QStringLiteral("2");
    }

    void readableAtScale()
    {
        QFETCH(QString, scale);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
        env.insert(QStringLiteral("QEROMUX_WINDOW_TEXTS_CHILD"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(120000));
        const QString report = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 qPrintable(report + QString::fromUtf8(child.readAllStandardError())));
        for (const QString &fault : report.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            qWarning("%s", qPrintable(fault));
        QVERIFY2(report.isEmpty(), "texts cut or faint, each told above");
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("QEROMUX_WINDOW_TEXTS_CHILD")) {
        QApplication app(argc, argv);
        const QStringList faults = allWindows();
        for (const QString &fault : faults)
            printf("%s\n", qPrintable(fault));
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestWindowTexts test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowtexts.moc"
