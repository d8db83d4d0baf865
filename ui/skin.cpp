#include "ui/skin.h"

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
    return QPixmap(path(file));
}

ButtonLooks Skin::looks(const QString &name) const
{
    const auto look = [&](const char *which) { return pixmap(name + QLatin1Char('_') + QLatin1String(which) + QStringLiteral(".png")); };
    return {look("normal"), look("hover"), look("pressed"), look("disabled")};
}

} // namespace qeromux
