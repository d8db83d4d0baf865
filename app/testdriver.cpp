/*
 * Answers text commands from a local socket, so that a test can act on the running window and read
 * its state back. Each line goes through answer(), which replies to queries on the spot but only
 * queues actions, so "ok" means accepted and tells nothing of the outcome. Beside this, an event
 * filter on the whole application counts finished presses and key strokes, which lets a test wait
 * for the program to catch up. Queries are also served from the event loop of a modal box, while
 * the handler that opened it is still running.
 */
#include "app/testdriver.h"

#include "app/mainwindow.h"
#include "dialogs/logwindow.h"
#include "jobs/joblistcontroller.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QMessageBox>
#include <QProgressBar>
#include <QTimer>

namespace qeromux {

namespace {

// The driver reaches the window's controls by their names, as a user reaches them by sight.
template<typename T>
T &control(const TForm1 &form, const char *name)
{
    T *found = form.findChild<T *>(QLatin1StringView(name));
    Q_ASSERT(found);
    return *found;
}

} // namespace

TestDriver *TestDriver::createFromEnvironment(TForm1 &form)
{
    const QString name = qEnvironmentVariable("QEROMUX_TEST_DRIVER");
    // The new driver is a child of the form, which deletes it, so the caller must not.
    return name.isEmpty() ? nullptr : new TestDriver(form, name);
}

TestDriver::TestDriver(TForm1 &form, const QString &socketName)
    : QObject(&form), m_form(form)
{
    // Installed on the application, the filter also sees events of dialogs and message boxes, not
    // just those of the main window.
    qApp->installEventFilter(this);
    // Limits the socket to the user running the program; it takes effect only when set before
    // listen().
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    // A failed listen only warns: the program runs on, but no command will arrive.
    if (!m_server.listen(socketName))
        qWarning("qeromux: the test driver cannot listen on %s", qPrintable(socketName));
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied.
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                // Only whole lines are taken; a command that has arrived in part stays buffered
                // until its newline comes, and several commands in one packet are answered in
                // order.
                while (socket->canReadLine()) {
                    socket->write(answer(socket->readLine().trimmed()) + '\n');
                    socket->flush();
                }
            });
        }
    });
}

QByteArray TestDriver::answer(const QByteArray &line)
{
    const QString text = QString::fromUtf8(line);
    const QString command = text.section(QLatin1Char(' '), 0, 0);
    // The argument is all that follows the first space, so "drop /tmp/my clip.avi" keeps the path
    // "/tmp/my clip.avi" in one piece.
    const QString argument = text.section(QLatin1Char(' '), 1);
    if (command == QLatin1String("state"))
        return state();
    // The count only grows, so a test compares it with an earlier answer instead of expecting a
    // fixed number.
    if (command == QLatin1String("handled"))
        return QByteArray::number(m_handled);
    if (command == QLatin1String("where"))
        return where(argument.section(QLatin1Char(' '), 0, 0), argument.section(QLatin1Char(' '), 1));
    if (command == QLatin1String("text"))
        return textOf(argument.section(QLatin1Char(' '), 0, 0), argument.section(QLatin1Char(' '), 1));
    // The control holding the keyboard focus, and how many rows of the list are selected.
    if (command == QLatin1String("focus"))
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toUtf8() : QByteArray("none");
    if (command == QLatin1String("selected"))
        return QByteArray::number(m_form.jobSelection().selectedRows().size());
    if (command == QLatin1String("cell"))
        return cell(argument.section(QLatin1Char(' '), 0, 0).toInt(), argument.section(QLatin1Char(' '), 1).toInt());
    // The commands from here on change something. Names are checked now, so that a wrong one is
    // reported in the answer, and the work itself is put in action for later.
    std::function<void()> action;
    if (command == QLatin1String("drop")) {
        action = [this, argument] { m_form.jobListController().dropFiles({argument}); };
    } else if (command == QLatin1String("choose")) {
        auto *box = m_form.findChild<QComboBox *>(argument.section(QLatin1Char(' '), 0, 0));
        bool isIndex = false;
        const int index = argument.section(QLatin1Char(' '), 1).toInt(&isIndex);
        if (!box || !isIndex)
            return "error no such list or item";
        // The box's own index can differ from the position asked for in a profile list, which is
        // why currentIndex() is read again for the signal.
        action = [box, index] {
            // The profile list is chosen from by stored position, wherever its group shows it.
            if (auto *profiles = qobject_cast<ProfileBox *>(box))
                profiles->showPosition(index);
            else
                box->setCurrentIndex(index);
            // Setting the index from code does not emit activated, which Qt sends only for a
            // user's choice, so it is emitted here for the handlers connected to it.
            emit box->activated(box->currentIndex());
        };
    } else if (command == QLatin1String("click")) {
        auto *button = m_form.findChild<ImageButton *>(argument);
        if (!button)
            return "error no such button";
        // As a click from code: the handler runs whatever the button's state.
        action = [button] { emit button->clicked(false); };
    } else {
        return "error unknown command";
    }
    // Run here, an action that opens a box would start its event loop inside the readyRead slot,
    // and Qt does not emit readyRead again from within it, so no further command would be read
    // until the box closed. With the form as context, the action is dropped if the form is gone
    // first.
    QTimer::singleShot(0, &m_form, action);
    return "ok";
}

namespace {

QByteArray screenPoint(const QWidget &widget, QPoint local)
{
    // A 100x40 control whose corner is at (200, 100) on the screen has its centre at (49, 19),
    // which gives "249 119".
    const QPoint at = widget.mapToGlobal(local);
    return QByteArray::number(at.x()) + ' ' + QByteArray::number(at.y());
}

} // namespace

bool TestDriver::eventFilter(QObject *watched, QEvent *event)
{
    // A release is counted once its handling is over: the next pass of the event
    // loop, which is the loop of a box its handler opened too. Only events of
    // windows count, so that one press is not counted for every widget it passes.
    const QEvent::Type type = event->type();
    if ((type == QEvent::MouseButtonRelease || type == QEvent::KeyRelease) && watched->isWindowType())
        QTimer::singleShot(0, this, [this] { ++m_handled; });
    // The base class returns false, so the event goes on to its receiver as if it had not been
    // watched.
    return QObject::eventFilter(watched, event);
}

QByteArray TestDriver::where(const QString &window, const QString &child) const
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->objectName() != window || !top->isVisible())
            continue;
        const QWidget *control = top->findChild<QWidget *>(child);
        // A hidden control does not end the search, since another shown window may bear the same
        // name.
        if (control && control->isVisible())
            return screenPoint(*control, control->rect().center());
    }
    return "error no such control shown";
}

QByteArray TestDriver::textOf(const QString &window, const QString &child) const
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->objectName() != window || !top->isVisible())
            continue;
        // The kinds are tried in this order and the first match wins. Unlike where(), only the
        // window has to be visible, not the control itself.
        if (const auto *edit = top->findChild<QLineEdit *>(child))
            return edit->text().toUtf8();
        if (const auto *label = top->findChild<QLabel *>(child))
            return label->text().toUtf8();
        if (const auto *box = top->findChild<QComboBox *>(child))
            return box->currentText().toUtf8();
    }
    return "error no such text shown";
}

QByteArray TestDriver::cell(int row, int column) const
{
    const auto &view = control<QAbstractItemView>(m_form, "listview");
    const QRect rect = view.visualRect(m_form.jobs().index(row, column));
    // An index outside the list is invalid and has an empty rectangle, so a wrong row or column
    // ends here.
    if (rect.isEmpty())
        return "error no such cell";
    // The rectangle is in the viewport's coordinates; mapping it through the view itself would be
    // off by the header and frame.
    return screenPoint(*view.viewport(), rect.center());
}

QString TestDriver::shownMessage()
{
    const auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    // Another kind of modal dialog gives an empty text, just as no dialog does.
    return box ? box->text() : QString();
}

QByteArray TestDriver::state() const
{
    QJsonArray rows;
    for (int i = 0; i < m_form.jobs().count(); ++i) {
        const JobRow &row = m_form.jobs().row(i);
        rows.append(QJsonObject{{QStringLiteral("source"), row.caption},
                                {QStringLiteral("destination"), row.destination},
                                {QStringLiteral("status"), row.status.text()},
                                {QStringLiteral("shown"), statusCellText(row)}});
    }
    const auto &profileBox = control<ProfileBox>(m_form, "profileBox");
    const auto &progressBar = control<QProgressBar>(m_form, "ProgressBar1");
    const QJsonArray profiles = QJsonArray::fromStringList(profileBox.profileNames());
    const QJsonObject object{
        {QStringLiteral("visible"), m_form.isVisible()},
        {QStringLiteral("rows"), rows},
        {QStringLiteral("profiles"), profiles},
        {QStringLiteral("pretime"), control<QLabel>(m_form, "pretimeLabel").text()},
        {QStringLiteral("log"), m_form.logFrm()->text()},
        {QStringLiteral("profile"), profileBox.currentText()},
        {QStringLiteral("videoQuality"), control<QComboBox>(m_form, "VQualityBtn").currentText()},
        {QStringLiteral("audioQuality"), control<QComboBox>(m_form, "AQualityBtn").currentText()},
        {QStringLiteral("message"), shownMessage()},
        {QStringLiteral("progress"), progressBar.isVisible() && progressBar.isTextVisible() ? progressBar.text() : QString()},
    };
    // Compact form has no line breaks, and those inside the log or a message are escaped, so the
    // answer stays on the one line the protocol allows.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace qeromux
