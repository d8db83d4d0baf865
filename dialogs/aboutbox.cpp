/*
 * Builds a fixed-size modal dialog with a picture, a version line and two link labels, and turns
 * clicks on those labels into calls of an opener function supplied by the caller. A link label
 * handles its own mouse events and reports a click as a signal. The dialog's slots pass the
 * matching address to the stored function, so how an address is opened is decided outside this
 * code.
 */
#include "dialogs/aboutbox.h"

#include <QGridLayout>
#include <QMouseEvent>
#include <QPixmap>
#include <QVBoxLayout>

#include "ui/skin.h"

namespace qeromux {

LinkLabel::LinkLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    // Gives the label its resting style before any mouse event has arrived.
    setHot(false);
}

void LinkLabel::setHot(bool hot)
{
    // A deep red: the bright one is hard to read on the light dialog.
    setStyleSheet(hot ? QStringLiteral("color: #B00000; text-decoration: underline;")
                      : QStringLiteral("color: blue; text-decoration: underline;"));
}

void LinkLabel::enterEvent(QEnterEvent *event)
{
    setHot(true);
    QLabel::enterEvent(event);
}

void LinkLabel::leaveEvent(QEvent *event)
{
    setHot(false);
    QLabel::leaveEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt sends the release to the widget that took the press, even if the pointer has since moved
    // away. The rect test therefore lets the user drop a click by dragging off the label.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

TaboutFrm::TaboutFrm(const QString &logoPath, UrlOpener openUrl, QWidget *parent)
    : QDialog(parent)
    , Image1(new QLabel(this))
    , Label1(new QLabel(QStringLiteral(QEROMUX_VERSION_TEXT), this))
    , Label2(new QLabel(QStringLiteral("Support:"), this))
    , supportLabel(new LinkLabel(QStringLiteral(QEROMUX_SUPPORT_URL), this))
    , Label3(new QLabel(QStringLiteral("Homepage:"), this))
    , HomepageLabel(new LinkLabel(QStringLiteral(QEROMUX_HOMEPAGE_URL), this))
    , Label4(new QLabel(QStringLiteral(QEROMUX_LEGAL_LINE), this))
    , m_openUrl(std::move(openUrl))
{
    setObjectName(QStringLiteral("aboutFrm"));
    setWindowTitle(QStringLiteral("Qeromux"));
    setModal(true);

    Image1->setFixedSize(411, 91);
    Image1->setPixmap(skinPicture(logoPath));
    Label1->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    Label4->setStyleSheet(QStringLiteral("color: #555555;"));

    // Created without a parent; addLayout below hands it to the dialog's main layout, which then
    // owns it.
    auto *links = new QGridLayout;
    links->addWidget(Label2, 0, 0);
    links->addWidget(supportLabel, 0, 1);
    links->addWidget(Label3, 1, 0);
    links->addWidget(HomepageLabel, 1, 1);
    links->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(Image1);
    layout->addSpacing(6);
    layout->addWidget(Label1);
    layout->addLayout(links);
    layout->addSpacing(6);
    layout->addWidget(Label4);
    // Has to follow the last addWidget, because the size hint is worked out from what the layout
    // holds.
    setFixedSize(sizeHint());

    connect(supportLabel, &LinkLabel::clicked, this, &TaboutFrm::supportLabelClick);
    connect(HomepageLabel, &LinkLabel::clicked, this, &TaboutFrm::HomepageLabelClick);
}

QPoint TaboutFrm::placeOver(const QRect &mainFrame, int width)
{
    // With a frame at left 100, top 50 and 800 wide, a dialog 435 wide goes to x = 100 + 365 / 2 =
    // 282 and y = 144. A dialog wider than the frame starts to the left of it.
    return {mainFrame.left() + (mainFrame.width() - width) / 2, mainFrame.top() + 94};
}

void TaboutFrm::supportLabelClick()
{
    m_openUrl(QUrl(QStringLiteral(QEROMUX_SUPPORT_URL)));
}

void TaboutFrm::HomepageLabelClick()
{
    // The home-page link leads to the product's own page rather than the address shown.
    m_openUrl(QUrl(QStringLiteral(QEROMUX_PRODUCT_URL)));
}

} // namespace qeromux
