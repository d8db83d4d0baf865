#include "ui/skinneddialog.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

namespace qeromux {

QPoint dialogPositionOver(const QRect &mainFrame, int dialogWidth)
{
    return {mainFrame.left() + (mainFrame.width() - dialogWidth) / 2, mainFrame.top() + 94};
}

SkinnedDialog::SkinnedDialog(const Skin &skin, const QString &title, QSize clientSize, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_title(new QLabel(title, this))
    , m_closeButton(new ImageButton(skin.looks(QStringLiteral("close")), this))
    , m_client(new QWidget(this))
{
    setModal(true);
    setWindowTitle(title);
    setFixedSize(clientSize.width(), clientSize.height() + titleBarHeight);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_title->setStyleSheet(QStringLiteral("color: white;"));
    m_title->move(10, 5);
    m_title->adjustSize();
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_closeButton->setObjectName(QStringLiteral("closeBtn"));
    m_closeButton->setAccessibleName(QStringLiteral("Close"));
    m_closeButton->setGeometry(width() - 26, 4, 20, 18);
    m_closeButton->setToolTip(QStringLiteral("Close"));
    // Escape does what it does; kept out of the Tab round, it never takes the focus
    // a dialog opens with, so Enter there reaches the default button.
    m_closeButton->setFocusPolicy(Qt::NoFocus);
    m_client->setGeometry(0, titleBarHeight, clientSize.width(), clientSize.height());
    // Every dialog marks its focused field alike, whatever look it gives its controls.
    m_client->setStyleSheet(QStringLiteral(
        "QLineEdit:focus, QComboBox:focus, QAbstractSpinBox:focus { border: 2px solid #0D4A50; border-radius: 3px; }"));
    connect(m_closeButton, &ImageButton::clicked, this, &QDialog::reject);
}

void SkinnedDialog::placeOver(const QWidget &mainWindow)
{
    move(dialogPositionOver(mainWindow.frameGeometry(), frameGeometry().width()));
}

void SkinnedDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bar(0, 0, 0, titleBarHeight);
    bar.setColorAt(0, QColor(0x1d, 0x7a, 0x80)); // dark enough for the white title
    bar.setColorAt(1, QColor(0x12, 0x5e, 0x66));
    painter.fillRect(QRect(0, 0, width(), titleBarHeight), bar);
    painter.fillRect(QRect(0, titleBarHeight, width(), height() - titleBarHeight), QColor(0xe4, 0xf1, 0xf2));
    painter.setPen(QColor(0x0d, 0x4a, 0x50));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void SkinnedDialog::mousePressEvent(QMouseEvent *event)
{
    // Only the title bar drags; presses elsewhere belong to the dialog's area.
    if (event->position().y() < titleBarHeight) {
        if (QWindow *window = windowHandle())
            window->startSystemMove();
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void SkinnedDialog::resizeEvent(QResizeEvent *event)
{
    m_closeButton->move(width() - 26, 4);
    m_client->resize(width(), height() - titleBarHeight);
    QDialog::resizeEvent(event);
}

} // namespace qeromux
