#pragma once

#include <QObject>
#include <QString>

namespace qeromux {

class TForm1;

// The destination box with its history, Browse and Open.
class DestinationController : public QObject
{
    Q_OBJECT
public:
    explicit DestinationController(TForm1 &form);

    void pathdirMouseUp();
    void pathdirKeyUp(int key);
    void pathdirKeyPress(); // Enter
    void pathdirExit();
    void browseBtnClick();
    void OpenBtnClick();
    // Makes the box hold an existing folder and returns it.
    QString ensureDestinationFolder();
    void applyFolderToJobs();

    const QString &previousDestination() const { return m_previousDestination; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refuseEntry();
    TForm1 &m_form;
    QString m_previousDestination;
};

} // namespace qeromux
