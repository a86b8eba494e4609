/*
 * Paints a note row from the top down: a checkbox centred in a left column, the date and category
 * badge on one line, an optional title, and two or three preview lines. Rows are measured by the
 * same steps, so sizeHint and paint agree. Preview line counts are cached per note id in m_layouts
 * and worked out again when the text width or the index's preview changes. Clicks and tooltips
 * find which part of the row the pointer is in from the same geometry: the checkbox column, the
 * badge at the right end of the top line, and the title line below it. Custom category names
 * resolve against the list given to setCustomCategories.
 */
#include "views/main/NoteRowDelegate.h"

#include "model/TextPreview.h"
#include "views/common/DateText.h"
#include "views/common/SymbolIcon.h"
#include "views/common/ViewColors.h"
#include "views/common/ViewFont.h"
#include "views/common/WholeTextWidth.h"
#include "views/main/CategoryBadge.h"
#include "views/main/NotesListModel.h"
#include "views/main/NoteTextIndex.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QToolTip>

namespace {

// These paddings and spacings are shared by paint, rowHeight, minimumRowHeight and tipAt, so
// measuring, painting and hit-testing stay in step.
constexpr int verticalPadding = 13;
constexpr int trailingPadding = 18;
constexpr int blockSpacing = 6;
constexpr int previewLineSpacing = 3;
// A note with a title, even an empty one, gives up one preview line for it.
constexpr int previewLinesWithTitle = 2;
constexpr int previewLinesWithoutTitle = 3;
constexpr qreal checkboxDiameter = 22;
constexpr qreal checkboxStroke = 1.5;
constexpr qreal activeBarWidth = 3;
constexpr qreal bottomLineOpacity = 0.5;
// Between the date and the category badge at least.
constexpr int topLineSpacing = 8;

// Each font is built once, on first use, and reused for every row painted and measured.
const QFont &dateFont()
{
    static const QFont font = ViewFont::font(11, ViewFont::Weight::bold);
    return font;
}

const QFont &titleFont()
{
    static const QFont font = ViewFont::font(13, ViewFont::Weight::bold);
    return font;
}

const QFont &previewFont()
{
    static const QFont font = ViewFont::font(12, ViewFont::Weight::medium);
    return font;
}

int topLineHeight()
{
    // The top line is as tall as the taller of the date text and a badge. The badge height is
    // taken from a default-constructed category.
    return qMax(QFontMetrics(dateFont()).height(), CategoryBadge::sizeFor(AnyCategory()).height());
}

// The preview broken into lines at the width, at most maxLines, the last one elided.
QStringList previewLines(const QString &text, qreal width, int maxLines)
{
    QStringList lines;
    // Empty text still gives one empty line. A row therefore always counts at least one preview
    // line, and the (lines - 1) spacing term in rowHeight is never negative.
    if (text.isEmpty())
        return {QString()};
    // Only the start of a long transcript can reach the lines shown; laying out all of it
    // would cost more than the whole row.
    const QString head = text.left(TextPreview::length(maxLines, qCeil(width)));
    QTextLayout layout(head, previewFont());
    QTextOption option;
    // Breaking anywhere when a word is wider than the line keeps one long word inside the row.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // On the last allowed line, everything from its start onward is elided into it, so the
        // remaining text ends cut on that line instead of adding lines.
        if (lines.size() == maxLines - 1) {
            const QString rest = head.mid(line.textStart());
            lines.append(elidedToWidth(previewFont(), rest, width));
            break;
        }
        lines.append(head.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    return lines;
}

} // namespace

NoteRowDelegate::NoteRowDelegate(const NotesListModel &model, NoteTextIndex &texts, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
    , m_texts(texts)
{
}

void NoteRowDelegate::setCustomCategories(const QList<CustomCategory> &categories)
{
    // Rows resolve custom categories against this copy, both when painted and when tooltips are
    // asked for.
    m_customCategories = categories;
}

bool NoteRowDelegate::hasTitle(const Note &note)
{
    return note.title.has_value();
}

bool NoteRowDelegate::showsTitleLine(const Note &note)
{
    // An empty title counts for hasTitle but gets no title line here.
    return note.title && !note.title->isEmpty();
}

const NoteRowDelegate::Layout &NoteRowDelegate::layoutFor(const Note &note, int textWidth) const
{
    const QString preview = m_texts.preview(note);
    auto found = m_layouts.find(note.id);
    // A cache hit needs both the same width and the same preview. A note edited in place has a new
    // preview and so is measured again.
    if (found != m_layouts.end() && found->textWidth == textWidth && found->preview == preview)
        return *found;
    const int maxLines = hasTitle(note) ? previewLinesWithTitle : previewLinesWithoutTitle;
    // Only the line count is kept; paint breaks the preview into lines again on its own.
    Layout layout{preview, textWidth, int(previewLines(preview, textWidth, maxLines).size())};
    return *m_layouts.insert(note.id, layout);
}

int NoteRowDelegate::rowHeight(const Note &note, int rowWidth) const
{
    // For example, a 300-pixel row gives 300 - 44 - 18 = 238. The floor of 1 keeps a narrow view
    // from laying out at zero or a negative width.
    const int textWidth = qMax(1, rowWidth - checkboxAreaWidth - trailingPadding);
    const Layout &layout = layoutFor(note, textWidth);
    const int previewLineHeight = QFontMetrics(previewFont()).height();
    int height = verticalPadding * 2 + topLineHeight() + blockSpacing;
    if (showsTitleLine(note))
        height += QFontMetrics(titleFont()).height() + blockSpacing;
    // For example, 2 lines at a preview height of 16 add 2 * 16 + 1 * 3 = 35.
    height += layout.lines * previewLineHeight + (layout.lines - 1) * previewLineSpacing;
    return height;
}

int NoteRowDelegate::minimumRowHeight()
{
    // This matches rowHeight for a note with no title line and one preview line, where no line
    // spacing is added.
    return verticalPadding * 2 + topLineHeight() + blockSpacing + QFontMetrics(previewFont()).height();
}

QSize NoteRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // A list lays its rows out without a rectangle for them; they are painted as wide as its
    // viewport, so that is the width they are measured at.
    int width = option.rect.width();
    if (const auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
        width = view->viewport()->width();
    // The width is at least 44 + 18 + 1 = 63, the width at which rowHeight's text width reaches 1.
    width = qMax(width, checkboxAreaWidth + trailingPadding + 1);
    return QSize(width, rowHeight(m_model.noteAt(index.row()), width));
}

void NoteRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    const int row = index.row();
    const Note &note = m_model.noteAt(row);
    // Active marks the opened note and ticked marks its multi-selection; each is drawn
    // independently of the other.
    const bool active = m_model.isActive(row);
    const bool ticked = m_model.isMultiSelected(row);
    const QRectF box(option.rect);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillRect(box, active ? ViewColors::selectedFill.color() : ViewColors::columnBackground.color());

    // Checkbox
    const QPointF centre(box.left() + checkboxAreaWidth / 2.0, box.center().y());
    const qreal radius = checkboxDiameter / 2;
    if (ticked) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(ViewColors::brandOrange.color());
        painter->drawEllipse(centre, radius, radius);
        const int side = SymbolIcon::pixelSizeForFont(10);
        SymbolIcon::paint(*painter, QRectF(centre.x() - side / 2.0, centre.y() - side / 2.0, side, side),
                          QStringLiteral("checkmark"), side, ViewColors::white.color());
    } else {
        painter->setPen(QPen(ViewColors::divider.color(), checkboxStroke));
        painter->setBrush(Qt::NoBrush);
        // Shrinking the radius by half the stroke keeps the ring's outer edge on the same 22-pixel
        // diameter as the filled circle.
        painter->drawEllipse(centre, radius - checkboxStroke / 2, radius - checkboxStroke / 2);
    }

    // Text block
    const qreal left = box.left() + checkboxAreaWidth;
    const qreal right = box.left() + box.width() - trailingPadding;
    const qreal width = right - left;
    qreal y = box.top() + verticalPadding;
    const int topHeight = topLineHeight();
    painter->setFont(dateFont());
    painter->setPen(ViewColors::mutedText.color());
    const QString date = DateText::monthDayTime(note.createdAt);
    painter->drawText(QRectF(left, y, width, topHeight),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, date);
    // The date shows whole; a long custom category's name gives way beside it.
    const AnyCategory category = note.resolvedCategory(m_customCategories);
    // The badge gets the width left after the whole date and the 8-pixel gap. For example, if the
    // date measures 90 in a 238 text width, the room is 238 - 90 - 8 = 140. widthWithin gives the
    // drawn width within that room, and the badge sits flush with the right edge.
    const qreal badgeRoom = width - wholeTextWidth(dateFont(), date) - topLineSpacing;
    const QSize badge = CategoryBadge::sizeFor(category);
    const qreal badgeWidth = CategoryBadge::widthWithin(category, badgeRoom);
    CategoryBadge::paint(*painter, QPointF(right - badgeWidth, y + (topHeight - badge.height()) / 2.0),
                         category, badgeWidth);
    y += topHeight + blockSpacing;

    if (showsTitleLine(note)) {
        const QFontMetrics metrics(titleFont());
        painter->setFont(titleFont());
        painter->setPen(ViewColors::primaryText.color());
        painter->drawText(QRectF(left, y, width, metrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          elidedToWidth(titleFont(), *note.title, width));
        y += metrics.height() + blockSpacing;
    }

    const QFontMetrics previewMetrics(previewFont());
    painter->setFont(previewFont());
    painter->setPen(ViewColors::secondaryText.color());
    // This uses the same line limit as layoutFor, so the lines drawn match the count the row
    // height was measured with.
    const int maxLines = hasTitle(note) ? previewLinesWithTitle : previewLinesWithoutTitle;
    for (const QString &line : previewLines(m_texts.preview(note), width, maxLines)) {
        painter->drawText(QRectF(left, y, width, previewMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += previewMetrics.height() + previewLineSpacing;
    }

    // The active bar is painted after the text, so it lies on top along the left edge.
    if (active)
        painter->fillRect(QRectF(box.left(), box.top(), activeBarWidth, box.height()),
                          ViewColors::brandOrange.color());
    // The separator lies on the row's own last pixel line: the next row paints over anything below.
    painter->fillRect(QRectF(box.left(), box.top() + box.height() - 1, box.width(), 1),
                      ViewColors::divider.color(bottomLineOpacity));
    painter->restore();
}

bool NoteRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                  const QModelIndex &index)
{
    // Presses and double-clicks are swallowed, so the view neither selects nor edits on them and
    // actions happen on release only. Any other event returns false and goes on to the view.
    if (event->type() != QEvent::MouseButtonRelease)
        return event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    // A release off the row, or with another button, is swallowed without a signal.
    if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint()))
        return true;
    const QUuid id = m_model.noteAt(index.row()).id;
    // This is the same 44-pixel column the checkbox is painted in.
    if (mouse->position().x() < option.rect.left() + checkboxAreaWidth)
        Q_EMIT checkboxClicked(id);
    else
        Q_EMIT rowClicked(id);
    return true;
}

bool NoteRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString tip = tipAt(option.rect, index.row(), event->pos());
    // Hiding explicitly clears a tooltip left over from another part of the row.
    if (tip.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(event->globalPos(), tip, view);
    return true;
}

// A title or a category name cut short in the row shows whole under the pointer.
QString NoteRowDelegate::tipAt(const QRect &rowRect, int row, const QPoint &pos) const
{
    // The checkbox column's tip follows the row's current tick state.
    if (pos.x() < rowRect.left() + checkboxAreaWidth)
        return m_model.isMultiSelected(row) ? QStringLiteral("Deselect note") : QStringLiteral("Select note");
    const Note &note = m_model.noteAt(row);
    const qreal left = rowRect.left() + checkboxAreaWidth;
    const qreal right = rowRect.left() + rowRect.width() - trailingPadding;
    const qreal width = right - left;
    qreal y = rowRect.top() + verticalPadding;
    const int topHeight = topLineHeight();
    if (pos.y() >= y && pos.y() < y + topHeight) {
        const AnyCategory category = note.resolvedCategory(m_customCategories);
        const QString date = DateText::monthDayTime(note.createdAt);
        const qreal badgeRoom = width - wholeTextWidth(dateFont(), date) - topLineSpacing;
        const qreal badgeWidth = CategoryBadge::widthWithin(category, badgeRoom);
        // A tip is given only when the pointer is at or right of the badge's left edge and the
        // badge was drawn narrower than its full size, meaning its name was cut.
        if (pos.x() >= right - badgeWidth && badgeWidth < CategoryBadge::sizeFor(category).width())
            return category.displayName();
        return {};
    }
    y += topHeight + blockSpacing;
    const int titleHeight = QFontMetrics(titleFont()).height();
    // The title tip appears only when eliding actually changed the title.
    if (showsTitleLine(note) && pos.y() >= y && pos.y() < y + titleHeight &&
        elidedToWidth(titleFont(), *note.title, width) != *note.title)
        return *note.title;
    // The preview lines and the space between parts give no tip.
    return {};
}
