#include "app/testdriver.h"

#include "app/mainwindow.h"
#include "destination/logwindow.h"
#include "jobs/joblistcontroller.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QTimer>

namespace qeromux {

TestDriver *TestDriver::createFromEnvironment(TForm1 &form)
{
    const QString name = qEnvironmentVariable("QEROMUX_TEST_DRIVER");
    return name.isEmpty() ? nullptr : new TestDriver(form, name);
}

TestDriver::TestDriver(TForm1 &form, const QString &socketName)
    : QObject(&form), m_form(form)
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(socketName))
        qWarning("qeromux: the test driver cannot listen on %s", qPrintable(socketName));
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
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
    const QString argument = text.section(QLatin1Char(' '), 1);
    if (command == QLatin1String("state"))
        return state();
    std::function<void()> action;
    if (command == QLatin1String("drop")) {
        action = [this, argument] { m_form.jobListController().dropFiles({argument}); };
    } else if (command == QLatin1String("choose")) {
        auto *box = m_form.findChild<QComboBox *>(argument.section(QLatin1Char(' '), 0, 0));
        bool isIndex = false;
        const int index = argument.section(QLatin1Char(' '), 1).toInt(&isIndex);
        if (!box || !isIndex)
            return "error no such list or item";
        action = [box, index] {
            box->setCurrentIndex(index);
            emit box->activated(index);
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
    QTimer::singleShot(0, &m_form, action);
    return "ok";
}

QByteArray TestDriver::state() const
{
    QJsonArray statuses;
    for (int i = 0; i < m_form.jobs().count(); ++i)
        statuses.append(m_form.jobs().row(i).status);
    const QJsonObject object{
        {QStringLiteral("visible"), m_form.isVisible()},
        {QStringLiteral("statuses"), statuses},
        {QStringLiteral("log"), m_form.logFrm()->text()},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace qeromux
