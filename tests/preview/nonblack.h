#pragma once

#include <QImage>

// Share of pixels that are clearly not black: a played picture against an empty panel.
inline double nonBlackShare(const QImage &image)
{
    if (image.isNull())
        return 0;
    qint64 bright = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qRed(pixel) > 40 || qGreen(pixel) > 40 || qBlue(pixel) > 40)
                ++bright;
        }
    }
    return double(bright) / (double(image.width()) * image.height());
}
