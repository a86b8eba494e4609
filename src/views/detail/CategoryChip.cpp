/*
 * Draws a note's category as a rounded, tinted button and, on a click, opens the category menu
 * just below it. The chip only emits categoryChosen for the pick, so the owner must call
 * setCategory for the chip to change. sizeHint and minimumSizeHint add up widths from the padding,
 * symbol, spacing and chevron constants, and paintEvent lays out those same pieces from left to
 * right, so the measured size and the drawing agree. When eliding is on and the width cannot hold
 * a first letter and an ellipsis, the chip draws its symbol alone. updateTip puts the full name in
 * the tooltip whenever the shown name differs from it. fillMenu is static so that other menus,
 * such as the action bar's "More" menu, build the same items.
 */
#include "views/detail/CategoryChip.h"

#include "model/NoteCategory.h"
#include "views/common/ColorPair.h"
#include "views/common/SymbolIcon.h"
#include "views/common/ViewFont.h"
#include "views/common/WholeTextWidth.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace {

// Point sizes that are turned into pixel sizes by SymbolIcon::pixelSizeForFont and ViewFont::font.
constexpr qreal symbolFontSize = 9;
constexpr qreal nameFontSize = 11;
// Pixel gaps: spacing sits between the symbol and the name and between the name and the chevron,
// horizontalPadding is added at each end, and symbolOnlyPadding is added on each side when only
// the symbol shows.
constexpr int spacing = 4;
constexpr int horizontalPadding = 8;
constexpr int verticalPadding = 3;
constexpr int symbolOnlyPadding = 5;
constexpr qreal cornerRadius = 5;
// Alpha of the category colour in the chip's background, so the tint stays light behind the name,
// which is drawn in the full colour.
constexpr qreal fillOpacity = 0.13;
// The chip while it takes no choice (the edit's save being written).
constexpr qreal disabledOpacity = 0.4;

// The system categories in the order every menu built by fillMenu lists them; custom categories
// follow after a separator.
const NoteCategory systemOrder[] = {NoteCategory::idea,      NoteCategory::task,
                                    NoteCategory::meeting,   NoteCategory::journal,
                                    NoteCategory::reference, NoteCategory::uncategorized};

// Makes a menu item's icon from a symbol in the given colour; fillMenu passes the menu's text
// colour.
QIcon symbolIcon(const QString &symbol, const QColor &color)
{
    return QIcon(SymbolIcon::pixmap(symbol, 16, color, 2.0));
}

} // namespace

CategoryChip::CategoryChip(qreal chevronSize, QWidget *parent)
    : QAbstractButton(parent)
    , m_chevronSize(chevronSize)
{
    setCursor(Qt::PointingHandCursor);
    // Fixed in both directions until setElidesName lets the chip shrink horizontally.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A click only opens the menu; a choice in it is emitted and does not change m_category here.
    connect(this, &QAbstractButton::clicked, this, &CategoryChip::openMenu);
}

void CategoryChip::setCategory(const AnyCategory &category)
{
    m_category = category;
    // The name is kept as the button's text, which sizeHint, shownName and updateTip all read.
    setText(category.displayName());
    updateGeometry();
    // The tooltip is computed against the current width here, and again in resizeEvent once the
    // layout applies the new size hint.
    updateTip();
    update();
}

void CategoryChip::setElidesName(bool elides)
{
    m_elidesName = elides;
    // Maximum lets a layout shrink the chip below sizeHint, down to minimumSizeHint; Fixed keeps
    // it at sizeHint.
    setSizePolicy(elides ? QSizePolicy::Maximum : QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateGeometry();
    updateTip();
}

void CategoryChip::setCustomCategories(std::function<QList<CustomCategory>()> source)
{
    // The source is stored, not called, so openMenu reads a fresh list each time; an empty
    // function gives no custom items.
    m_customCategories = std::move(source);
}

void CategoryChip::fillMenu(QMenu &menu, const QList<CustomCategory> &customCategories,
                            const std::function<void(const AnyCategory &)> &chosen,
                            const std::optional<AnyCategory> &marked)
{
    // Each action's lambda captures `chosen` and the category by value, so a trigger still has
    // both after this function returns.
    auto add = [&](const AnyCategory &category) {
        QAction *action = menu.addAction(
            symbolIcon(category.sfSymbol(), menu.palette().color(QPalette::Text)), category.displayName());
        // Without `marked`, no item is checkable, so nothing is ticked.
        if (marked) {
            action->setCheckable(true);
            action->setChecked(category == *marked);
            // A ticked item with an icon shows its tick as a faint frame round the icon alone.
            if (action->isChecked()) {
                QFont font = menu.font();
                font.setBold(true);
                action->setFont(font);
            }
        }
        QObject::connect(action, &QAction::triggered, &menu, [chosen, category] { chosen(category); });
    };
    for (NoteCategory category : systemOrder)
        add(AnyCategory::system(category));
    // No separator when there are no custom categories, so the menu never ends in a divider.
    if (customCategories.isEmpty())
        return;
    menu.addSeparator();
    for (const CustomCategory &category : customCategories)
        add(AnyCategory::custom(category));
}

void CategoryChip::openMenu()
{
    QMenu menu(this);
    // The note's category is ticked: a chip cut short still says which one the note has.
    fillMenu(
        menu, m_customCategories ? m_customCategories() : QList<CustomCategory>(),
        [this](const AnyCategory &category) { Q_EMIT categoryChosen(category); }, m_category);
    // exec blocks until a choice or a dismissal; the menu, on the stack, is destroyed on return.
    menu.exec(mapToGlobal(QPoint(0, height())));
}

int CategoryChip::widthBesideName() const
{
    const int symbol = SymbolIcon::pixelSizeForFont(symbolFontSize);
    const int chevron = SymbolIcon::pixelSizeForFont(m_chevronSize);
    // Example: with a symbol of s pixels and a chevron of c pixels, this is 8 + 8 + s + 4 + 4 + c,
    // that is 24 + s + c.
    return horizontalPadding * 2 + symbol + spacing + spacing + chevron;
}

QSize CategoryChip::sizeHint() const
{
    const QFont font = ViewFont::font(nameFontSize, ViewFont::Weight::heavy);
    const int symbol = SymbolIcon::pixelSizeForFont(symbolFontSize);
    const int width = widthBesideName() + wholeTextWidth(font, text());
    // Three pixels above and below the taller of the name's line height and the symbol.
    const int height = verticalPadding * 2 + qMax(QFontMetrics(font).height(), symbol);
    return {width, height};
}

// An eliding chip narrower than a first letter and the ellipsis beside its symbol and chevron
// keeps its symbol alone, in its tint: the tooltip and the menu still say the category.
QSize CategoryChip::minimumSizeHint() const
{
    // A chip that does not elide cannot shrink below its full size.
    if (!m_elidesName)
        return sizeHint();
    return {symbolOnlyWidth(), sizeHint().height()};
}

int CategoryChip::symbolOnlyWidth() const
{
    return symbolOnlyPadding * 2 + SymbolIcon::pixelSizeForFont(symbolFontSize);
}

bool CategoryChip::showsSymbolOnly() const
{
    const QFont font = ViewFont::font(nameFontSize, ViewFont::Weight::heavy);
    // The chip shows its symbol alone when its width is below the side parts plus the first letter
    // and an ellipsis; for a name starting with "I", that is widthBesideName plus the width of
    // "I…". An empty name measures only the ellipsis.
    return m_elidesName && width() < widthBesideName() + wholeTextWidth(font, text().left(1) + QChar(0x2026));
}

QString CategoryChip::shownName() const
{
    if (showsSymbolOnly())
        return {};
    const QFont font = ViewFont::font(nameFontSize, ViewFont::Weight::heavy);
    // The name is elided into the width left after the side parts, clamped at zero so a narrow
    // chip never asks for a negative width.
    return elidedToWidth(font, text(), qMax(0, width() - widthBesideName()));
}

void CategoryChip::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    // A new width changes the elision, so the tooltip is recomputed after each resize.
    updateTip();
}

void CategoryChip::updateTip()
{
    // The tooltip is set only when eliding shortened the name or hid it behind the symbol;
    // otherwise it is cleared.
    setToolTip(m_elidesName && shownName() != text() ? text() : QString());
}

void CategoryChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Everything painted below, the fill and symbol included, takes the reduced opacity.
    if (!isEnabled())
        painter.setOpacity(disabledOpacity);
    // This single colour drives the fill (at low alpha), the symbol, the name and the chevron.
    const QColor color = ColorPair::fixed(m_category.colorHex()).color();
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    QColor fill = color;
    fill.setAlphaF(fillOpacity);
    painter.fillPath(shape, fill);

    const int symbol = SymbolIcon::pixelSizeForFont(symbolFontSize);
    const int chevron = SymbolIcon::pixelSizeForFont(m_chevronSize);
    // In symbol-only mode the symbol is centred on both axes, with no name and no chevron.
    if (showsSymbolOnly()) {
        SymbolIcon::paint(painter,
                          QRectF((width() - symbol) / 2.0, (height() - symbol) / 2.0, symbol, symbol),
                          m_category.sfSymbol(), symbol, color);
        // The focus mark is drawn last in both branches, over the content.
        m_focusMark.paint(painter, QRectF(rect()), cornerRadius);
        return;
    }
    qreal x = horizontalPadding;
    SymbolIcon::paint(painter, QRectF(x, (height() - symbol) / 2.0, symbol, symbol), m_category.sfSymbol(),
                      symbol, color);
    x += symbol + spacing;
    const QFont font = ViewFont::font(nameFontSize, ViewFont::Weight::heavy);
    painter.setFont(font);
    painter.setPen(color);
    // A chip that does not elide draws its whole text; its Fixed policy keeps it at sizeHint,
    // which fits that text.
    const QString name = m_elidesName ? shownName() : text();
    // The measured width advances x, so the chevron sits right after the shown name rather than at
    // the right edge.
    const int textWidth = wholeTextWidth(font, name);
    painter.drawText(QRectF(x, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, name);
    x += textWidth + spacing;
    SymbolIcon::paint(painter, QRectF(x, (height() - chevron) / 2.0, chevron, chevron),
                      QStringLiteral("chevron.down"), chevron, color);
    m_focusMark.paint(painter, QRectF(rect()), cornerRadius);
}
