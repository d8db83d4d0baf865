#pragma once

#include <QProgressBar>
#include <QString>
#include <QWidget>

namespace qeromux {

// A progress bar whose text is what a screen reader gets: the accessible value
// text is the text the bar shows ("Converting: 2 of 6 done   37%"), and, since
// the desktop's accessibility bus carries values only as numbers, so is its
// description. Its value reads as a percentage, whatever the bar's range counts.
class TextProgressBar : public QProgressBar
{
    Q_OBJECT
public:
    explicit TextProgressBar(QWidget *parent = nullptr);
    // The text shown on the bar, or nothing while it shows none.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_toldText; // what screen readers were last told the bar shows
};

// A short text said to screen readers at once, whatever has the focus: the end
// of a run, a job that failed. It raises an alert on a window's announcement
// object (an alert that appears is what screen readers speak); nothing is drawn.
void announce(QWidget *near, const QString &text);

// The object announce() speaks through, one for each window, made on first use.
class Announcement : public QWidget
{
    Q_OBJECT
public:
    explicit Announcement(QWidget *window);
    void say(const QString &text);
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

} // namespace qeromux
