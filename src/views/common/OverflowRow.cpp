/*
 * Lays out a row of widgets by hand. Each item gets its wanted size and is placed left to right
 * with m_spacing between items, centred vertically. arrange() is the only placing pass, and it
 * runs after every setter, resize and layout request. When all items are wider than the contents
 * and an overflow button is set, it keeps the longest prefix that fits beside the button and marks
 * the rest unshown. fillOverflowMenu() then asks those items' offers to fill the button's menu.
 * The end note shows only when nothing overflows and it fits after every item plus endNoteGap.
 */
#include "views/common/OverflowRow.h"

#include "views/common/PaintedButton.h"

#include <QEvent>
#include <QMenu>

namespace {

// The least room between the last item and the note at the row's end.
constexpr int endNoteGap = 12;

// The size an item asks for: a tile of a fixed size asks for that size, whatever its content.
QSize wantedSize(const QWidget *widget)
{
    // Clamps the hint into the widget's min/max range. A widget fixed at 32x32 with a hint of
    // 20x20 gets 32x32 from expandedTo, and boundedTo keeps it, so the fixed size wins over the
    // content.
    return widget->sizeHint().expandedTo(widget->minimumSize()).boundedTo(widget->maximumSize());
}

} // namespace

OverflowRow::OverflowRow(QWidget *parent)
    : QWidget(parent)
{
    // Vertically the row keeps its items' height. Horizontally it takes whatever width the parent
    // gives, since arrange() fits the items to that width.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void OverflowRow::setOverflowButton(PaintedButton *button)
{
    m_overflow = button;
    // Reparented so arrange() can place the button in the row's own coordinates. It stays hidden
    // until a pass finds overflow.
    m_overflow->setParent(this);
    m_overflow->hide();
    connect(m_overflow, &QAbstractButton::clicked, this, [this] {
        // The menu is built afresh at each click from the items that are unshown at that moment,
        // so it matches the last arrange pass. exec blocks until the menu closes, and the menu is
        // destroyed when the lambda returns.
        QMenu menu(m_overflow);
        fillOverflowMenu(menu);
        // Opens the menu just below the button's bottom-left corner.
        menu.exec(m_overflow->mapToGlobal(QPoint(0, m_overflow->height())));
    });
    arrange();
}

void OverflowRow::setSpacing(int spacing)
{
    m_spacing = spacing;
    updateGeometry();
    arrange();
}

void OverflowRow::addItem(QWidget *item, std::function<void(QMenu &)> offer)
{
    item->setParent(this);
    // New items start shown; the arrange() call below decides whether they really fit.
    m_items.append({item, std::move(offer), true});
    updateGeometry();
    arrange();
}

void OverflowRow::setEndNote(QWidget *note)
{
    m_endNote = note;
    m_endNote->setParent(this);
    updateGeometry();
    arrange();
}

QList<QWidget *> OverflowRow::leftOutItems() const
{
    QList<QWidget *> leftOut;
    for (const Item &item : m_items) {
        if (!item.shown)
            leftOut.append(item.widget);
    }
    return leftOut;
}

void OverflowRow::fillOverflowMenu(QMenu &menu) const
{
    // A divider (an item with no offer) adds nothing by itself. It only marks a separator as due,
    // and only when the menu already has entries, so a leading divider is dropped.
    bool dividerDue = false;
    for (const Item &item : m_items) {
        if (item.shown)
            continue;
        if (!item.offer) {
            dividerDue = !menu.isEmpty();
            continue;
        }
        // The separator goes in just before the next offered entries. Two dividers in a row give
        // one separator, and a trailing divider gives none.
        if (dividerDue)
            menu.addSeparator();
        dividerDue = false;
        item.offer(menu);
    }
}

// Width of the first count items, with spacing only between them. Items 40, 50 and 60 wide with
// spacing 4 give 40 + 54 + 64 = 158; a count of 0 gives 0.
int OverflowRow::itemsWidth(qsizetype count) const
{
    int width = 0;
    for (qsizetype i = 0; i < count; ++i)
        width += wantedSize(m_items[i].widget).width() + (i > 0 ? m_spacing : 0);
    return width;
}

// The natural size: every item side by side plus the gap and the note if there is one, at the
// height of the tallest, inside the contents margins.
QSize OverflowRow::sizeHint() const
{
    const QMargins margins = contentsMargins();
    int width = itemsWidth(m_items.size());
    int height = 0;
    for (const Item &item : m_items)
        height = qMax(height, wantedSize(item.widget).height());
    if (m_endNote) {
        width += endNoteGap + wantedSize(m_endNote).width();
        height = qMax(height, wantedSize(m_endNote).height());
    }
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

// The row may be as narrow as the "»" button: everything else can go into its menu.
QSize OverflowRow::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    // Without an overflow button the minimum width is the margins alone.
    const int button = m_overflow ? wantedSize(m_overflow).width() : 0;
    return {button + margins.left() + margins.right(), sizeHint().height()};
}

void OverflowRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new width may change how many items fit.
    arrange();
}

bool OverflowRow::event(QEvent *event)
{
    // An item or the note asks for another width (the count grew a digit): place them again.
    if (event->type() == QEvent::LayoutRequest)
        arrange();
    // Passed on after arranging, so QWidget still handles the event itself.
    return QWidget::event(event);
}

void OverflowRow::arrange()
{
    // The flag stops a pass from starting while another is running, since calls made during
    // placing may reach arrange() again.
    if (m_arranging)
        return;
    m_arranging = true;
    const QRect room = contentsRect();
    const qsizetype count = m_items.size();
    const int all = itemsWidth(count);
    qsizetype shown = count;
    bool overflow = false;
    // Without an overflow button nothing is left out, and every item is placed even when the row
    // is too narrow.
    if (all > room.width() && m_overflow) {
        overflow = true;
        // Room left for items once the button and one spacing are kept free: a contents width of
        // 200, a button 24 wide and spacing 4 leave 172.
        const int left = room.width() - wantedSize(m_overflow).width() - m_spacing;
        // Drops items from the end until the rest fit; this may drop all of them.
        while (shown > 0 && itemsWidth(shown) > left)
            --shown;
        // A divider never ends the row: it divides what shows from nothing.
        while (shown > 0 && !m_items[shown - 1].offer)
            --shown;
    }
    // Places a widget at x at its wanted size, centred vertically in the contents rect.
    const auto place = [&](QWidget *widget, int x) {
        const QSize size = wantedSize(widget);
        widget->setGeometry(x, room.top() + (room.height() - size.height()) / 2, size.width(), size.height());
    };
    int x = room.left();
    for (qsizetype i = 0; i < count; ++i) {
        Item &item = m_items[i];
        // Records the decision that leftOutItems() and fillOverflowMenu() read later.
        item.shown = i < shown;
        if (item.shown) {
            place(item.widget, x);
            x += wantedSize(item.widget).width() + m_spacing;
        }
        item.widget->setVisible(item.shown);
    }
    if (m_overflow) {
        // The button sits flush with the contents' right edge. It is placed even when hidden, so
        // it is already in position when it shows.
        place(m_overflow, room.right() + 1 - wantedSize(m_overflow).width());
        m_overflow->setVisible(overflow);
    }
    if (m_endNote) {
        const int width = wantedSize(m_endNote).width();
        // The test uses the width of all items, not only the shown ones. The note therefore shows
        // only when every item is placed and the gap and note still fit. Items totalling 158, gap
        // 12 and a note 30 wide need a contents width of at least 200.
        const bool fits = !overflow && all + endNoteGap + width <= room.width();
        if (fits)
            place(m_endNote, room.right() + 1 - width);
        m_endNote->setVisible(fits);
    }
    m_arranging = false;
}
