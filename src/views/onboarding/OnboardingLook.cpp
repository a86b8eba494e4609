#include "views/onboarding/OnboardingLook.h"

#include "app/Appearance.h"
#include "app/Colors.h"
#include "views/common/ViewFont.h"

namespace OnboardingLook {

namespace {
constexpr qreal secondaryLight = 0.55;
constexpr qreal secondaryDark = 0.45;
constexpr qreal mutedLight = 0.4;
constexpr qreal mutedDark = 0.28;
constexpr qreal washOpacity = 0.06;
constexpr qreal hairlineLight = 0.12;
constexpr qreal hairlineDark = 0.1;

QColor withOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}
} // namespace

bool isDark()
{
    return isDarkAppearance();
}

QColor ink(qreal opacity)
{
    const QColor base = isDark() ? QColor(Qt::white) : colorFromHex(u"1f252c");
    return withOpacity(base, opacity);
}

QColor ink(qreal lightOpacity, qreal darkOpacity)
{
    return ink(isDark() ? darkOpacity : lightOpacity);
}

QColor inkColor()
{
    return ink();
}

QColor accent(qreal opacity)
{
    return withOpacity(colorFromHex(u"ff8c00"), opacity);
}

QColor secondaryText()
{
    return ink(secondaryLight, secondaryDark);
}

QColor mutedText()
{
    return ink(mutedLight, mutedDark);
}

QColor wash()
{
    return ink(washOpacity);
}

QColor hairline()
{
    return ink(hairlineLight, hairlineDark);
}

QColor errorText()
{
    return colorFromHex(u"e15f32");
}

QFont font(qreal pixelSize, int weight)
{
    return ViewFont::font(pixelSize, static_cast<ViewFont::Weight>(weight));
}

} // namespace OnboardingLook

OnboardingLabel::OnboardingLabel(const QString &text, const QFont &font, ColorFunction color, QWidget *parent)
    : QLabel(text, parent)
    , m_color(color)
    , m_plainText(text)
{
    setFont(font);
    setAlignment(Qt::AlignCenter);
    setTextFormat(Qt::PlainText);
    applyColor();
    connect(&Appearance::shared(), &Appearance::changed, this, &OnboardingLabel::applyColor);
}

void OnboardingLabel::setWrapped(int maxWidth, qreal lineSpacing)
{
    m_lineSpacing = lineSpacing;
    setWordWrap(true);
    setMaximumWidth(maxWidth);
    if (lineSpacing > 0) {
        // Rich text is the only way a QLabel spaces its lines; the text is escaped first.
        setTextFormat(Qt::RichText);
        const QString escaped = m_plainText.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"));
        setText(QStringLiteral("<div style=\"line-height:%1px\">%2</div>")
                    .arg(qRound(QFontMetricsF(font()).lineSpacing() + lineSpacing))
                    .arg(escaped));
    }
}

void OnboardingLabel::applyColor()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, m_color());
    setPalette(palette);
}
