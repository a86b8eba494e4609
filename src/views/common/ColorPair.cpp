/*
 * Picks the dark or light hex by appearance, then sets the given opacity as the colour's alpha.
 */
#include "views/common/ColorPair.h"

#include "app/Colors.h"

QColor ColorPair::color(qreal opacity) const
{
    return color(isDarkAppearance(), opacity);
}

QColor ColorPair::color(bool dark, qreal opacity) const
{
    QColor result = colorFromHex(dark ? m_dark : m_light);
    result.setAlphaF(opacity);
    return result;
}
