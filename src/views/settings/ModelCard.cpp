/*
 * Paints one selectable card per transcriber model size as a custom button. The constructor fixes
 * the size and wires a timer that advances the spinner step. setSelected and setLoading only store
 * state and schedule a repaint; paintEvent then draws everything from that state. It draws the
 * rounded background and outline, the focus mark, the round mark, the name and caption, and on the
 * right either the spinner or the download size. sizeHint measures the same fonts paintEvent uses,
 * so the fixed height fits the two text lines and the mark.
 */
#include "views/settings/ModelCard.h"

#include "views/common/ModelDownloadSize.h"
#include "views/common/SymbolIcon.h"
#include "views/common/ViewFont.h"
#include "views/settings/SettingsPalette.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Pixels between the card edge and its content on the left and right; verticalPadding does the
// same above and below.
constexpr int horizontalPadding = 12;
constexpr int verticalPadding = 8;
constexpr int spacing = 10;
constexpr qreal cornerRadius = 8;
// The focus mark runs inside the outline.
constexpr qreal focusInset = 2;
// Point sizes passed to SymbolIcon and ViewFont; the mark's pixel side comes from
// SymbolIcon::pixelSizeForFont.
constexpr qreal markSize = 15;
constexpr qreal nameSize = 12;
constexpr qreal captionSize = 10;
constexpr qreal sizeTextSize = 11;
constexpr int nameCaptionSpacing = 1;
// Alpha of the brand colour for the selected outline, so the selection border stays faint.
constexpr qreal selectedOutlineOpacity = 0.28;
constexpr int spinnerSide = 16;
constexpr qreal markRingWidth = 1.4;
// Eight spokes advanced one step every 80 ms: a full cycle takes 640 ms.
constexpr int spinnerSegments = 8;
constexpr int spinnerIntervalMs = 80;

struct SizeText
{
    TranscriberModelSize size;
    const char *name;
    const char *caption;
};

// Row order matters only for the fallback in textOf.
constexpr SizeText sizeTexts[] = {
    {TranscriberModelSize::small, "Small", "Fastest"},
    {TranscriberModelSize::medium, "Medium", "Balanced"},
    {TranscriberModelSize::large, "Large", "Best quality"},
};

// Linear search; a size missing from the table falls back to the first row.
const SizeText &textOf(TranscriberModelSize size)
{
    for (const SizeText &text : sizeTexts) {
        if (text.size == size)
            return text;
    }
    return sizeTexts[0];
}

} // namespace

ModelCard::ModelCard(TranscriberModelSize size, QWidget *parent)
    : QAbstractButton(parent)
    , m_size(size)
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(nameOf(size));
    // Fills the width it is given; the height is held at sizeHint's.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_spinnerTimer.setInterval(spinnerIntervalMs);
    // The timer runs only while loading; each tick moves the bright spoke one place and repaints.
    connect(&m_spinnerTimer, &QTimer::timeout, this, [this] {
        m_spinnerStep = (m_spinnerStep + 1) % spinnerSegments;
        update();
    });
}

QString ModelCard::nameOf(TranscriberModelSize size)
{
    return QString::fromUtf8(textOf(size).name);
}

QString ModelCard::captionOf(TranscriberModelSize size)
{
    return QString::fromUtf8(textOf(size).caption);
}

QString ModelCard::sizeTextOf(TranscriberModelSize size)
{
    return ModelDownloadSize::approximateText(size);
}

// Emits nothing; the caller keeps the cards of a group in step.
void ModelCard::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

// Starting an active QTimer restarts it, so repeated true calls are harmless to the animation.
void ModelCard::setLoading(bool loading)
{
    m_loading = loading;
    if (loading)
        m_spinnerTimer.start();
    else
        m_spinnerTimer.stop();
    update();
}

QSize ModelCard::sizeHint() const
{
    const QFontMetrics name(ViewFont::font(nameSize, ViewFont::Weight::semibold));
    const QFontMetrics caption(ViewFont::font(captionSize));
    const int textHeight = name.height() + nameCaptionSpacing + caption.height();
    // Example: a 16 px name line, 1 px spacing, 13 px caption line and an 18 px mark give max(30,
    // 18) + 2 * 8 = 46 px; 240 px is only the preferred width.
    return QSize(240, qMax(textHeight, SymbolIcon::pixelSizeForFont(markSize)) + 2 * verticalPadding);
}

void ModelCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1 px stroke on pixel centres, so the antialiased outline is
    // not clipped at the widget edge.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(bounds, cornerRadius, cornerRadius);
    painter.fillPath(
        shape, m_selected ? SettingsPalette::neutralTileFill.color() : SettingsPalette::cardFill.color());
    painter.strokePath(shape,
                       QPen(m_selected ? SettingsPalette::brandOrange.color(selectedOutlineOpacity)
                                       : SettingsPalette::cardOutline.color(),
                            1.0));
    // The inset rectangle and the radius reduced by the same amount keep the focus mark concentric
    // inside the outline.
    m_focusMark.paint(painter, QRectF(rect()).adjusted(focusInset, focusInset, -focusInset, -focusInset),
                      cornerRadius - focusInset);
    // Set after the background, outline and focus mark, so only the content is dimmed when
    // disabled.
    if (!isEnabled())
        painter.setOpacity(0.5);

    const QRect content =
        rect().adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    const int markSide = SymbolIcon::pixelSizeForFont(markSize);
    // The mark is centred vertically at the left edge of the content.
    const QRectF markRect(content.left(), content.center().y() - markSide / 2.0, markSide, markSide);
    paintMark(painter, markRect);

    const QFont nameFont = ViewFont::font(nameSize, ViewFont::Weight::semibold);
    const QFont captionFont = ViewFont::font(captionSize);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics captionMetrics(captionFont);
    const int textHeight = nameMetrics.height() + nameCaptionSpacing + captionMetrics.height();
    const int textLeft = int(markRect.right()) + spacing;
    // Name and caption are centred as one block, matching the height sizeHint reserved.
    const int textTop = content.center().y() - textHeight / 2;
    painter.setFont(nameFont);
    painter.setPen(SettingsPalette::rowTitle.color());
    painter.drawText(QRect(textLeft, textTop, content.right() - textLeft, nameMetrics.height()),
                     Qt::AlignLeft, nameOf(m_size));
    painter.setFont(captionFont);
    painter.setPen(SettingsPalette::rowSubtitle.color());
    painter.drawText(QRect(textLeft, textTop + nameMetrics.height() + nameCaptionSpacing,
                           content.right() - textLeft, captionMetrics.height()),
                     Qt::AlignLeft, captionOf(m_size));

    // While loading, the spinner takes the right edge in place of the download size; the return
    // skips drawing that text.
    if (m_loading) {
        paintSpinner(painter,
                     QRectF(content.right() - spinnerSide, content.center().y() - spinnerSide / 2.0,
                            spinnerSide, spinnerSide));
        return;
    }
    painter.setFont(ViewFont::font(sizeTextSize));
    painter.setPen(SettingsPalette::rowSubtitle.color());
    painter.drawText(content, Qt::AlignRight | Qt::AlignVCenter, sizeTextOf(m_size));
}

void ModelCard::paintMark(QPainter &painter, const QRectF &area)
{
    // The chosen size: a filled circle with a check; the others: an empty ring.
    const QRectF circle = area.adjusted(1, 1, -1, -1);
    if (!m_selected) {
        painter.setPen(QPen(SettingsPalette::rowSubtitle.color(), markRingWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle);
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(SettingsPalette::brandOrange.color());
    painter.drawEllipse(circle);
    // Each side is inset by 22% of the circle width, so the check fills the middle 56%: a 16 px
    // circle gives an inset of 3.52 and an 8 px symbol.
    const qreal inset = circle.width() * 0.22;
    SymbolIcon::paint(painter, circle.adjusted(inset, inset, -inset, -inset), QStringLiteral("checkmark"),
                      int(circle.width() - 2 * inset), Qt::white);
}

// Spokes run from 45% of the radius to the edge, 360/8 = 45 degrees apart.
void ModelCard::paintSpinner(QPainter &painter, const QRectF &area)
{
    const QPointF centre = area.center();
    const qreal outer = area.width() / 2;
    const qreal inner = outer * 0.45;
    for (int i = 0; i < spinnerSegments; ++i) {
        // Age is how many steps spoke i trails the current step; adding spinnerSegments keeps the
        // operand of % non-negative. Example: step 2, spoke 5 gives (2 - 5 + 8) % 8 = 5, drawn at
        // opacity 0.5; the current spoke has opacity 1.0, the oldest 0.3.
        const int age = (m_spinnerStep - i + spinnerSegments) % spinnerSegments;
        // save and restore keep each spoke's translate and rotate from adding up.
        painter.save();
        painter.translate(centre);
        painter.rotate(360.0 * i / spinnerSegments);
        painter.setPen(
            QPen(SettingsPalette::rowSubtitle.color(1.0 - 0.1 * age), 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -inner), QPointF(0, -outer));
        painter.restore();
    }
}
