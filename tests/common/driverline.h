#pragma once

#include <QByteArray>
#include <QLocalSocket>

// One command to the program's test driver and its one-line answer; empty when
// the program does not answer.
inline QByteArray driverLine(QLocalSocket &driver, const QByteArray &command)
{
    driver.write(command + '\n');
    if (!driver.waitForBytesWritten(5000))
        return {};
    while (!driver.canReadLine()) {
        if (!driver.waitForReadyRead(10000))
            return {};
    }
    return driver.readLine().trimmed();
}
