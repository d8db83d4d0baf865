#pragma once

#include <QSize>

#include <algorithm>

namespace qeromux {

// The frame a picture is written at when it is sized to fit a box: the largest
// frame of the picture's shape inside the box with even sides; a picture that
// fits already keeps its size (less an odd pixel). Never larger than the picture,
// never bordered. The encoder scales to it and the crop dialog shows it, so both
// take it from here.
inline QSize fittedSize(QSize picture, QSize box)
{
    const auto even = [](qint64 v) { return std::max<qint64>(2, v - v % 2); };
    const auto nearestEven = [](qint64 num, qint64 den) { return std::max<qint64>(2, 2 * ((num + den) / (2 * den))); };
    const qint64 w = picture.width();
    const qint64 h = picture.height();
    if (w <= box.width() && h <= box.height())
        return QSize(int(even(w)), int(even(h)));
    if (w * box.height() >= h * box.width()) {
        const qint64 across = even(box.width());
        return QSize(int(across), int(std::min<qint64>(even(box.height()), nearestEven(across * h, w))));
    }
    const qint64 down = even(box.height());
    return QSize(int(std::min<qint64>(even(box.width()), nearestEven(down * w, h))), int(down));
}

} // namespace qeromux
