/*
 * Builds the view fonts from the system fonts. Each gets a pixel size rounded to whole pixels and
 * a Qt weight mapped from the layouts' weight names; caption adds capitals and tracking on top of
 * font.
 */
#include "views/common/ViewFont.h"

#include <QFontDatabase>

namespace ViewFont {

QFont::Weight qtWeight(Weight weight)
{
    switch (weight) {
    case Weight::regular:
        return QFont::Normal;
    case Weight::medium:
        return QFont::Medium;
    case Weight::semibold:
        return QFont::DemiBold;
    case Weight::bold:
        return QFont::Bold;
    case Weight::heavy:
        return QFont::ExtraBold;
    case Weight::black:
        // Black leaves the switch, and so does any value outside the enum, so both end in
        // QFont::Black.
        break;
    }
    return QFont::Black;
}

QFont font(qreal pixelSize, Weight weight)
{
    QFont result = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Pixel sizes are whole numbers: a size of 12.5 becomes 13.
    result.setPixelSize(qRound(pixelSize));
    result.setWeight(qtWeight(weight));
    return result;
}

QFont monospaced(qreal pixelSize, Weight weight)
{
    QFont result = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    result.setPixelSize(qRound(pixelSize));
    result.setWeight(qtWeight(weight));
    return result;
}

QFont caption(qreal pixelSize, Weight weight, qreal tracking)
{
    QFont result = font(pixelSize, weight);
    result.setCapitalization(QFont::AllUppercase);
    // Absolute spacing adds tracking in pixels after each letter, whatever the size.
    result.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return result;
}

} // namespace ViewFont
