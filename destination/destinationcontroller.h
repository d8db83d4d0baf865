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
    // A folder typed into the box and not yet applied is settled as Enter and
    // then leaving the box would: its question, its messages, the jobs to change.
    void settleTypedDestination();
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
