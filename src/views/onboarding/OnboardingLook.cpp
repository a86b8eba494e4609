/*
 * Holds the onboarding palette: ink colours derive from one base per appearance scaled by an
 * opacity, beside a fixed accent and error colour. OnboardingLabel draws plain text either as an
 * ordinary QLabel or, after setWrapped, through its own QTextLayout with per-line alignment, and
 * recolours itself on each appearance change.
 */
#include "views/onboarding/OnboardingLook.h"

#include "app/Appearance.h"
#include "app/Colors.h"
#include "views/common/ViewFont.h"

#include <QPainter>
#include <QTextLayout>
#include <QtMath>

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
    // Multiplies the colour's existing alpha instead of replacing it.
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
    // Picks the opacity for the current look, e.g. hairline is 0.12 in light and 0.1 in dark.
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
    // Plain text, so any markup in it is shown literally.
    setTextFormat(Qt::PlainText);
    applyColor();
    connect(&Appearance::shared(), &Appearance::changed, this, &OnboardingLabel::applyColor);
}

void OnboardingLabel::setWrapped(int maxWidth, qreal lineSpacing, Qt::Alignment alignment)
{
    m_wrapWidth = maxWidth;
    m_lineSpacing = lineSpacing;
    m_lineAlignment = alignment;
    // The text is measured once at maxWidth and the widget fixed to the rounded-up size;
    // paintEvent lays it out again at the widget's width.
    QTextLayout layout(layoutText(), font());
    const QSizeF size = layOut(layout, maxWidth);
    setFixedSize(qCeil(size.width()), qCeil(size.height()));
}

QString OnboardingLabel::layoutText() const
{
    // A text layout breaks lines only at the Unicode line separator.
    QString text = m_plainText;
    return text.replace(u'\n', QChar::LineSeparator);
}

QSizeF OnboardingLabel::layOut(QTextLayout &layout, qreal width) const
{
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    qreal widest = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        // Spacing is added after every line and taken off once at the end: three 15-pixel lines
        // with spacing 2 give y = 51 and a height of 49.
        y += line.height() + m_lineSpacing;
        // The widest line may be narrower than the wrap width, which keeps the label no wider than
        // its text.
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return QSizeF(widest, std::max<qreal>(0, y - m_lineSpacing));
}

void OnboardingLabel::paintEvent(QPaintEvent *event)
{
    // A zero wrap width means setWrapped was never called, so QLabel paints with the palette
    // colour.
    if (m_wrapWidth == 0) {
        QLabel::paintEvent(event);
        return;
    }
    QTextLayout layout(layoutText(), font());
    layOut(layout, width());
    QPainter painter(this);
    painter.setPen(m_color());
    for (int i = 0; i < layout.lineCount(); ++i) {
        QTextLine line = layout.lineAt(i);
        qreal x = 0;
        // Each line is placed within the widget's width by itself; without a horizontal flag it
        // starts at 0.
        if (m_lineAlignment & Qt::AlignHCenter)
            x = (width() - line.naturalTextWidth()) / 2;
        else if (m_lineAlignment & Qt::AlignRight)
            x = width() - line.naturalTextWidth();
        line.draw(&painter, QPointF(x, 0));
    }
}

void OnboardingLabel::applyColor()
{
    QPalette palette = this->palette();
    // QLabel's own painting uses this palette; the wrapped path reads m_color directly.
    palette.setColor(QPalette::WindowText, m_color());
    setPalette(palette);
    update();
}
