/*
 * Edits the zoom choice and four margins of one job and previews the result, while two tool runs
 * work in the background. loadJob copies the job and fills the controls; a change in a control
 * leads to redraw, which recomputes the layout from that copy and the current control values. One
 * run writes a still into the scratch folder and ends in stillTaken, the other prints border sizes
 * and ends in bordersFound. The job itself is not changed here: the caller reads settings() once
 * the dialog is accepted.
 */
#include "dialogs/cropdialog.h"

#include "preview/previewtexts.h"

#include "dialogs/dialogstyle.h"
#include "ui/accessnames.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>

namespace qeromux {

namespace {

// Limits in milliseconds for the two tool runs: 20 seconds for the single still, 60 for the border
// search.
constexpr int stillTimeoutMs = 20000;
constexpr int bordersTimeoutMs = 60000;

QLabel *captionAt(const QString &text, QWidget *parent, QPoint at)
{
    auto *label = new QLabel(text, parent);
    label->adjustSize();
    label->move(at);
    return label;
}

QPushButton *buttonAt(const QString &text, QWidget *parent, QRect geometry, const char *name)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    return button;
}

} // namespace

MarginSpinEdit::MarginSpinEdit(QWidget *parent)
    : QSpinBox(parent)
{
    setRange(0, cropMarginMaximum);
    setSingleStep(2);
    setValue(0);
}

QValidator::State MarginSpinEdit::validate(QString &text, int &) const
{
    // Any whole number may be typed; it is brought into the margins' rule when taken.
    if (text.isEmpty())
        return QValidator::Intermediate;
    // Five digits, at most 99999, keep the later toInt well inside the range of int.
    if (text.size() > 5)
        return QValidator::Invalid;
    // Only plain digits pass, so a sign or a space is refused while typing.
    for (const QChar c : std::as_const(text)) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QValidator::Invalid;
    }
    return QValidator::Acceptable;
}

// Brings the typed number into the rule: "37" becomes 36 and "250" becomes 100.
int MarginSpinEdit::valueFromText(const QString &text) const
{
    return typedCropMargin(text.toInt());
}

TCropFrm::TCropFrm(const Skin &skin, QString appDir, QString scratchDir, QWidget *parent)
    : SkinnedDialog(skin, QStringLiteral("Crop"), QSize(700, 274), parent)
    , m_scratchDir(std::move(scratchDir))
    , m_still(new ToolCall(appDir, this))
    , m_borders(new ToolCall(appDir, this))
{
    setObjectName(QStringLiteral("CropFrm"));
    setStyleSheet(dialogStyleSheet());
    QWidget *client = clientArea();

    QLabel *zoomLabel = captionAt(QStringLiteral("Zoom:"), client, {22, 22});
    zoomCombox = new QComboBox(client);
    zoomCombox->setObjectName(QStringLiteral("zoomCombox"));
    zoomCombox->addItems({QStringLiteral("Full Screen"), QStringLiteral("Keep Original"), QStringLiteral("16:9"),
                          QStringLiteral("4:3")});
    // Set before the signals are connected, so it does not reach redraw while the view and the
    // output label are still missing.
    zoomCombox->setCurrentIndex(1);
    zoomCombox->setGeometry(70, 18, 150, 22);
    suiButton1 = buttonAt(QStringLiteral("Reset"), client, {246, 17, 80, 24}, "suiButton1");

    nameFromLabel(zoomCombox, zoomLabel);

    // Places a caption and its box as a pair: the box sits 44 pixels right of the caption's corner
    // and 4 above it, whatever the caption's length. Top at (110, 74) gets its box at (154, 70).
    const auto margin = [client](const QString &caption, const char *name, QPoint at) {
        QLabel *label = captionAt(caption, client, at);
        auto *edit = new MarginSpinEdit(client);
        nameFromLabel(edit, label, QStringLiteral("Crop ") + caption.toLower());
        edit->setObjectName(QLatin1String(name));
        edit->setGeometry(at.x() + 44, at.y() - 4, 64, 22);
        return edit;
    };
    Upedit = margin(QStringLiteral("Top"), "Upedit", {110, 74});
    leftedit = margin(QStringLiteral("Left"), "leftedit", {22, 116});
    rightedit = margin(QStringLiteral("Right"), "rightedit", {198, 116});
    downedit = margin(QStringLiteral("Bottom"), "downedit", {110, 158});

    autoBtn = buttonAt(QStringLiteral("Auto"), client, {22, 198, 80, 24}, "autoBtn");
    autoBtn->setToolTip(QStringLiteral("find the black borders"));
    suiButton2 = buttonAt(QStringLiteral("OK"), client, {150, 236, 80, 26}, "suiButton2");
    suiButton2->setDefault(true);
    suiButton3 = buttonAt(QStringLiteral("Cancel"), client, {246, 236, 80, 26}, "suiButton3");

    cropView = new CropView(client);
    cropView->setGeometry(356, 10, 334, 216);
    outputLabel = new QLabel(client);
    outputLabel->setObjectName(QStringLiteral("outputLabel"));
    outputLabel->setGeometry(356, 232, 334, 34);
    outputLabel->setWordWrap(true);

    // The connections come last because redraw uses cropView and outputLabel, which are created
    // after the controls that trigger it.
    connect(suiButton1, &QPushButton::clicked, this, &TCropFrm::suiButton1Click);
    connect(autoBtn, &QPushButton::clicked, this, &TCropFrm::autoBtnClick);
    connect(suiButton2, &QPushButton::clicked, this, &QDialog::accept);
    connect(suiButton3, &QPushButton::clicked, this, &QDialog::reject);
    connect(zoomCombox, &QComboBox::currentIndexChanged, this, &TCropFrm::redraw);
    for (QSpinBox *edit : {Upedit, leftedit, rightedit, downedit})
        connect(edit, &QSpinBox::valueChanged, this, &TCropFrm::redraw);
    connect(m_still, &ToolCall::finished, this, &TCropFrm::stillTaken);
    connect(m_borders, &ToolCall::finished, this, &TCropFrm::bordersFound);
}

void TCropFrm::loadJob(const TStartRecord &job)
{
    m_job = job;
    // Comes before the new values are set, since a search begun for the previous job could
    // otherwise put its borders into this one.
    stopLookingForBorders();
    setSettings(cropSettingsOf(job));
    // Needed even after setSettings: controls that already hold the same values send no signal,
    // yet the new job may have another source size.
    redraw();
    // A still already taken, or being taken, for the same source is kept. A failed attempt clears
    // m_stillSource, so the next load tries again.
    if (m_stillSource != job.sourcePath)
        takeStill();
}

CropSettings TCropFrm::settings() const
{
    return {zoomCombox->currentIndex(), Upedit->value(), leftedit->value(), rightedit->value(), downedit->value()};
}

// Each control that changes triggers its own redraw, so the layout passes through mixed states and
// is right after the last one. The zoom mode must be a valid index of the combo box.
void TCropFrm::setSettings(const CropSettings &s)
{
    zoomCombox->setCurrentIndex(s.zoomMode);
    Upedit->setValue(s.top);
    leftedit->setValue(s.left);
    rightedit->setValue(s.right);
    downedit->setValue(s.bottom);
}

void TCropFrm::suiButton1Click()
{
    stopLookingForBorders(); // borders found after Reset would undo it
    for (QSpinBox *edit : {Upedit, leftedit, rightedit, downedit})
        edit->setValue(0);
    zoomCombox->setCurrentIndex(1);
}

void TCropFrm::stopLookingForBorders()
{
    m_borders->cancel();
    // autoBtnClick disables the button, so a search that is ended early has to enable it again
    // here.
    autoBtn->setEnabled(true);
}

void TCropFrm::autoBtnClick()
{
    if (!m_borders->start(bordersCommandLine(m_job.sourcePath), bordersTimeoutMs)) {
        outputLabel->setText(QStringLiteral("vidmill could not be started."));
        // Sent on this path too, so that whoever waits for the end of Auto also hears of a failed
        // start.
        emit bordersSettled();
        return;
    }
    autoBtn->setEnabled(false);
    outputLabel->setText(QStringLiteral("Looking for black borders..."));
}

void TCropFrm::bordersFound(const QString &output, bool timedOut)
{
    autoBtn->setEnabled(true);
    // The report holds margins only; the current zoom choice is passed in so that applying the
    // result leaves it as it is.
    if (const std::optional<CropSettings> found = parseBordersReport(output, zoomCombox->currentIndex())) {
        setSettings(*found);
        // Replaces the "Looking for..." text even when the borders found equal the values already
        // shown and no control signals a change.
        redraw();
    } else {
        outputLabel->setText(timedOut ? QStringLiteral("Finding the borders took too long.")
                                      : QStringLiteral("No borders could be measured in this file."));
    }
    emit bordersSettled();
}

void TCropFrm::redraw()
{
    const CropLayout layout = cropLayout(m_job, settings());
    cropView->setCropLayout(layout);
    outputLabel->setText(describeLayout(layout));
}

void TCropFrm::takeStill()
{
    // Clears the old picture first, so the previous source is not shown under the new job's
    // margins.
    cropView->setStill({});
    m_stillSource = m_job.sourcePath;
    QDir().mkpath(m_scratchDir);
    const QString picture = QDir(m_scratchDir).filePath(QStringLiteral("crop-still.bmp"));
    // stillTaken judges success only by whether this file can be read. A leftover from an earlier
    // run would pass for the new still.
    QFile::remove(picture);
    if (m_still->start(snapshotCommandLine(m_job.sourcePath, stillSecond(m_job.duration), picture), stillTimeoutMs)) {
        cropView->setNote(QStringLiteral("Taking a picture of the file..."));
    } else {
        cropView->setNote(QStringLiteral("No picture: vidmill could not be started."));
        m_stillSource.clear();
        emit stillSettled();
    }
}

void TCropFrm::stillTaken(const QString &, bool)
{
    const QString picture = QDir(m_scratchDir).filePath(QStringLiteral("crop-still.bmp"));
    // The constructor loads the pixels into memory, which is why the file can be removed straight
    // afterwards. Neither the tool's output nor the timeout flag is looked at: a null image is the
    // sign of failure.
    const QImage still(picture);
    QFile::remove(picture);
    cropView->setStill(still);
    if (still.isNull()) {
        cropView->setNote(QStringLiteral("No picture could be taken from this file."));
        m_stillSource.clear(); // try again next time
    } else {
        cropView->setNote({});
    }
    emit stillSettled();
}

// QDialog routes both accept and reject through done, so this one override covers OK and Cancel.
void TCropFrm::done(int result)
{
    // Borders still being looked for are of no use once the dialog closes; a
    // still being taken may finish and is kept for the next opening.
    stopLookingForBorders();
    SkinnedDialog::done(result);
}

} // namespace qeromux
