#pragma once

#include <QDialog>
#include <QLabel>
#include <QUrl>

#include <functional>

namespace qeromux {

// A label that acts as a link: blue and underlined, red while the mouse is over it.
class LinkLabel : public QLabel
{
    Q_OBJECT
public:
    explicit LinkLabel(const QString &text, QWidget *parent = nullptr);
    void setHot(bool hot);

signals:
    void clicked();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};

class TaboutFrm : public QDialog
{
    Q_OBJECT
public:
    using UrlOpener = std::function<void(const QUrl &)>;
    TaboutFrm(const QString &logoPath, UrlOpener openUrl, QWidget *parent = nullptr);

    // Horizontally centred over the main window, 94 pixels below its top.
    static QPoint placeOver(const QRect &mainFrame, int width);

    void supportLabelMouseEnter() { supportLabel->setHot(true); }
    void supportLabelMouseLeave() { supportLabel->setHot(false); }
    void supportLabelClick();
    void HomepageLabelMouseEnter() { HomepageLabel->setHot(true); }
    void HomepageLabelMouseLeave() { HomepageLabel->setHot(false); }
    void HomepageLabelClick();

    QLabel *Image1;
    QLabel *Label1;
    QLabel *Label2;
    LinkLabel *supportLabel;
    QLabel *Label3;
    LinkLabel *HomepageLabel;
    QLabel *Label4;

private:
    UrlOpener m_openUrl;
};

} // namespace qeromux
