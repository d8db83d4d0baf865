#pragma once

#include <QFile>
#include <QTemporaryDir>

// A program folder holding a vidmill that runs the given shell script.
struct ScriptedEncoder
{
    QTemporaryDir dir;
    explicit ScriptedEncoder(const QString &script)
    {
        QFile file(dir.filePath(QStringLiteral("vidmill")));
        if (file.open(QIODevice::WriteOnly)) {
            file.write("#!/bin/sh\n");
            file.write(script.toUtf8());
            file.write("\n");
            file.close();
        }
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QString path() const { return dir.path(); }
};
