#include "app/Colors.h"

#include "app/Appearance.h"

#include <limits>

namespace {

constexpr quint64 channelMask = 0xff;
constexpr double channelMax = 255.0;

int hexDigitValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

QStringView trimNonAlphanumeric(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && !text.at(begin).isLetterOrNumber())
        ++begin;
    while (end > begin && !text.at(end - 1).isLetterOrNumber())
        --end;
    return text.mid(begin, end - begin);
}

// Reads like a hex scanner: an optional 0x/0X prefix (only when a digit follows), then
// digits up to the first other character; overflow keeps the low bits we use anyway.
quint64 scanHex(QStringView text)
{
    if (text.size() > 2 && text.at(0) == u'0' && (text.at(1) == u'x' || text.at(1) == u'X') &&
        hexDigitValue(text.at(2)) >= 0)
        text = text.mid(2);
    quint64 value = 0;
    bool overflow = false;
    for (QChar c : text) {
        const int digit = hexDigitValue(c);
        if (digit < 0)
            break;
        if (value > (std::numeric_limits<quint64>::max() >> 4))
            overflow = true;
        value = (value << 4) | quint64(digit);
    }
    // A number too large for 64 bits reads as the largest one, as the platform scanner does.
    return overflow ? std::numeric_limits<quint64>::max() : value;
}

QColor brand(QStringView hex)
{
    return colorFromHex(hex);
}

} // namespace

QColor colorFromHex(QStringView hex)
{
    const quint64 value = scanHex(trimNonAlphanumeric(hex));
    const double red = double((value >> 16) & channelMask) / channelMax;
    const double green = double((value >> 8) & channelMask) / channelMax;
    const double blue = double(value & channelMask) / channelMax;
    return QColor::fromRgbF(float(red), float(green), float(blue), 1.0f);
}

bool isDarkAppearance()
{
    return Appearance::shared().isDark();
}

QColor appearanceColor(QStringView darkHex, QStringView lightHex)
{
    return colorFromHex(isDarkAppearance() ? darkHex : lightHex);
}

namespace BrandColor {

const QColor &orange()
{
    static const QColor color = brand(u"ff8c00");
    return color;
}

const QColor &yellow()
{
    static const QColor color = brand(u"ffc940");
    return color;
}

const QColor &red()
{
    static const QColor color = brand(u"e15f32");
    return color;
}

const QColor &teal()
{
    static const QColor color = brand(u"2f7f74");
    return color;
}

const QColor &blue()
{
    static const QColor color = brand(u"4f6fb5");
    return color;
}

} // namespace BrandColor
