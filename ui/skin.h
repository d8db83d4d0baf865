#pragma once

#include <QPixmap>
#include <QString>

namespace qeromux {

// The four looks of an image button.
struct ButtonLooks
{
    QPixmap normal;
    QPixmap hover;
    QPixmap pressed;
    QPixmap disabled;
};

// The artwork in the program folder's skin/ (drawn at build time).
class Skin
{
public:
    explicit Skin(const QString &appDir);
    QString path(const QString &file) const;
    QPixmap pixmap(const QString &file) const;
    ButtonLooks looks(const QString &name) const;

private:
    QString m_dir;
};

// The picture at path ("skin/name.png"), or its twice-as-fine drawing ("name@2x.png")
// when the screen is scaled by more than one.
QPixmap skinPicture(const QString &path);

} // namespace qeromux
