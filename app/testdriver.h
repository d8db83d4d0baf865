#pragma once

#include <QLocalServer>
#include <QObject>

namespace qeromux {

class TForm1;

// Lets an end-to-end test drive the running program through its own handlers.
// Built only with QEROMUX_TEST_HOOKS (on in a build with tests). It exists only
// when the environment variable QEROMUX_TEST_DRIVER names a local
// socket; the program then listens there for one command per line:
//   drop <path>            the file is dropped on the job list
//   choose <combo> <index> a drop-down list of the main window picks an item
//   click <button>         an image button of the main window is clicked
//   where <window> <child> answers "x y", the centre of a shown control on the
//                          screen, looked up by object names ("Form1 previewBtn")
//   text <window> <child>  answers the text of an edit box, label or drop-down list
//                          of a shown window
//   cell <row> <column>    answers "x y", the centre of a job list cell on the screen
//   handled                answers how many presses and key strokes (mouse button
//                          or key releases) the program has finished handling; a
//                          handler that opens a box counts once the box is up
//   state                  answers {"visible":..,"rows":[{"source","destination",
//                          "status","shown"}..] (shown: the Status cell as drawn),"profiles":[..],"pretime":..,"log":"..",
//                          "profile":..,"videoQuality":..,"audioQuality":..,
//                          "message":"..","progress":".."} (message: the text of
//                          the message box shown, empty without one; progress: the
//                          progress bar's text during a run)
// Every other command is answered "ok" at once and carried out afterwards from
// the event loop, so a click that runs a whole conversion never blocks the socket.
class TestDriver : public QObject
{
    Q_OBJECT
public:
    // Null unless the environment asks for a driver.
    static TestDriver *createFromEnvironment(TForm1 &form);

private:
    TestDriver(TForm1 &form, const QString &socketName);
    QByteArray answer(const QByteArray &line);
    QByteArray state() const;
    static QString shownMessage();
    QByteArray where(const QString &window, const QString &child) const;
    QByteArray textOf(const QString &window, const QString &child) const;
    QByteArray cell(int row, int column) const;
    bool eventFilter(QObject *watched, QEvent *event) override;

    TForm1 &m_form;
    QLocalServer m_server;
    qint64 m_handled = 0;
};

} // namespace qeromux
