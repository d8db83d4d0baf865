#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

namespace qeromux::platform {

// Opens files, folders and web addresses with the desktop's opener program
// (xdg-open). The opener is not waited for: it may show its choice of program
// for a long time. When it ends with a failure (no program for the path, exit
// codes 1 to 4 of xdg-open) failed() names what could not be opened.
class DesktopOpener : public QObject
{
    Q_OBJECT
public:
    explicit DesktopOpener(QString program = QStringLiteral("xdg-open"), QObject *parent = nullptr);

    // False when the opener program could not be started at all.
    bool open(const QUrl &url);

signals:
    void failed(const QUrl &url);
    // The opener program for url has ended, well or not (after failed()).
    void openerEnded(const QUrl &url);

private:
    QString m_program;
};

// "Can't open <path> !": a local path as the user knows it, other addresses as written.
QString cantOpenText(const QUrl &url);

} // namespace qeromux::platform
