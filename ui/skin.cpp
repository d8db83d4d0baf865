#include "ui/skin.h"

#include <QGuiApplication>

namespace qeromux {

Skin::Skin(const QString &appDir)
    : m_dir(appDir + QStringLiteral("/skin/"))
{
}

QString Skin::path(const QString &file) const
{
    return m_dir + file;
}

QPixmap Skin::pixmap(const QString &file) const
{
    return skinPicture(path(file));
}

QPixmap skinPicture(const QString &path)
{
    // A screen scaled by more than one shows the picture drawn at twice the pixels,
    // in the same place and size, so it stays sharp.
    if (qGuiApp && qGuiApp->devicePixelRatio() > 1.0) {
        const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
        QPixmap fine(path.left(dot) + QStringLiteral("@2x") + path.mid(dot));
        if (!fine.isNull()) {
            fine.setDevicePixelRatio(2);
            return fine;
        }
    }
    return QPixmap(path);
}

ButtonLooks Skin::looks(const QString &name) const
{
    const auto look = [&](const char *which) { return pixmap(name + QLatin1Char('_') + QLatin1String(which) + QStringLiteral(".png")); };
    return {look("normal"), look("hover"), look("pressed"), look("disabled")};
}

} // namespace qeromux
