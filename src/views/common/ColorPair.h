#pragma once

#include <QColor>
#include <QString>

// A colour given as a dark and a light hex value; which one is drawn follows the appearance
// setting at the moment of drawing. A fixed colour is a pair of two equal values.
class ColorPair
{
public:
    ColorPair() = default;
    ColorPair(const QString &darkHex, const QString &lightHex)
        : m_dark(darkHex)
        , m_light(lightHex)
    {
    }

    // The same colour in both appearances (the brand colours, a category's colour).
    static ColorPair fixed(const QString &hex) { return ColorPair(hex, hex); }

    // The colour of the current appearance, with the given opacity.
    QColor color(qreal opacity = 1.0) const;
    // The colour of the given appearance.
    QColor color(bool dark, qreal opacity) const;

    bool isValid() const { return !m_dark.isEmpty(); }
    QString darkHex() const { return m_dark; }
    QString lightHex() const { return m_light; }

    friend bool operator==(const ColorPair &, const ColorPair &) = default;

private:
    QString m_dark;
    QString m_light;
};
