#pragma once

#include <QImage>
#include <QList>

#include <algorithm>

// The lightness most of the picture has: its median. A window drawn in the dark appearance is
// mostly dark whatever its text and buttons are.
inline int mostlyLightness(const QImage &image)
{
    QList<int> lightness;
    lightness.reserve(qsizetype(image.width()) * image.height());
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            lightness.append(image.pixelColor(x, y).lightness());
    }
    if (lightness.isEmpty())
        return -1;
    std::nth_element(lightness.begin(), lightness.begin() + lightness.size() / 2, lightness.end());
    return lightness.at(lightness.size() / 2);
}
