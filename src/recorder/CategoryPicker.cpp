/*
 * Builds the category picker as a fixed-width column of clickable rows, one for each category from
 * rows(), with a one-pixel divider placed before the first custom row. Each row is a private
 * button that paints its own symbol and name. The row equal to the selected category also gets a
 * tint and a tick in the Look's colours. Clicking a row passes that row's category to the choose
 * callback. The picker keeps no selection of its own beyond the one it was built with.
 */
#include "recorder/CategoryPicker.h"

#include "recorder/RecorderStyle.h"
#include "recorder/SymbolPainter.h"

#include <QAbstractButton>
#include <QFrame>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int pickerWidth = 200;
constexpr int padding = 6;
constexpr int rowSpacing = 2;
constexpr int dividerPadding = 2;

class CategoryRow : public QAbstractButton
{
public:
    CategoryRow(const AnyCategory &category, bool selected, const CategoryPicker::Look &look, QWidget *parent)
        : QAbstractButton(parent)
        , m_category(category)
        , m_selected(selected)
        , m_look(look)
    {
        setText(category.displayName());
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        // The height comes from the font this row actually uses, which is bold when selected and
        // medium otherwise, plus vertical padding on both sides. qCeil rounds it up so the text is
        // never clipped.
        setFixedHeight(qCeil(verticalPadding * 2 + QFontMetricsF(nameFont()).height()));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Only the selected row gets a background: the accent at 8% opacity, filling the whole row
        // with rounded corners.
        if (m_selected) {
            QColor tint = m_look.accent;
            tint.setAlphaF(0.08f);
            painter.setPen(Qt::NoPen);
            painter.setBrush(tint);
            painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
        }
        const QRectF symbolBox(horizontalPadding, 0, symbolFrame, height());
        symbolpainter::paint(painter, m_category.sfSymbol(), symbolBox, symbolSize, recorderstyle::semibold,
                             m_selected ? m_look.accent : recorderstyle::color(u"6a6460"));
        const qreal textLeft = symbolBox.right() + spacing;
        // Every row reserves the tick column, even when unticked, so all names end at the same x.
        // For example, with a row 188 wide: tickLeft is 188 - 12 - 12 = 164, textLeft is 12 + 18 +
        // 8 = 38, and the name gets 164 - 8 - 38 = 118 pixels.
        const qreal tickLeft = width() - horizontalPadding - tickWidth;
        painter.setFont(nameFont());
        painter.setPen(m_selected ? m_look.selectedNameColor : recorderstyle::color(u"1a0800"));
        // The name is elided on the right to exactly the width of its text box, so a long custom
        // name never runs into the tick.
        painter.drawText(
            QRectF(textLeft, 0, tickLeft - spacing - textLeft, height()), Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetricsF(nameFont()).elidedText(text(), Qt::ElideRight, tickLeft - spacing - textLeft));
        if (m_selected)
            symbolpainter::paint(painter, QStringLiteral("checkmark"),
                                 QRectF(tickLeft, 0, tickWidth, height()), tickSize, recorderstyle::bold,
                                 m_look.accent);
    }

private:
    static constexpr qreal horizontalPadding = 12;
    static constexpr qreal verticalPadding = 7;
    static constexpr qreal symbolFrame = 18;
    static constexpr qreal symbolSize = 12;
    static constexpr qreal nameSize = 13;
    static constexpr qreal tickSize = 10;
    static constexpr qreal tickWidth = 12;
    static constexpr qreal spacing = 8;
    static constexpr qreal cornerRadius = 6;

    QFont nameFont() const
    {
        return recorderstyle::font(nameSize, m_selected ? recorderstyle::bold : recorderstyle::medium);
    }

    AnyCategory m_category;
    bool m_selected;
    CategoryPicker::Look m_look;
};

} // namespace

CategoryPicker::Look CategoryPicker::notchLook()
{
    return {recorderstyle::brandOrange(), recorderstyle::color(u"1a1000")};
}

CategoryPicker::Look CategoryPicker::toastLook()
{
    return {recorderstyle::color(u"2f7f74"), recorderstyle::color(u"1a3830")};
}

QList<AnyCategory> CategoryPicker::rows(const QList<CustomCategory> &customCategories)
{
    QList<AnyCategory> result;
    // The six system categories always come first, in this fixed order; custom categories follow
    // in the order given, so custom rows always start at index 6.
    for (NoteCategory category :
         {NoteCategory::idea, NoteCategory::task, NoteCategory::meeting, NoteCategory::journal,
          NoteCategory::reference, NoteCategory::uncategorized})
        result.append(AnyCategory::system(category));
    for (const CustomCategory &category : customCategories)
        result.append(AnyCategory::custom(category));
    return result;
}

CategoryPicker::CategoryPicker(const QList<CustomCategory> &customCategories, const AnyCategory &selected,
                               const Look &look, std::function<void(const AnyCategory &)> choose,
                               QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("categoryPicker"));
    setFixedWidth(pickerWidth);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(padding, padding, padding, padding);
    stack->setSpacing(rowSpacing);
    // Counts every row, system and custom alike. It is used only to name the rows categoryRow0,
    // categoryRow1 and so on.
    int index = 0;
    for (const AnyCategory &category : rows(customCategories)) {
        // m_hasDivider makes the divider appear once, just before the first custom row. With no
        // custom categories there is no divider, and hasDivider() stays false.
        if (category.isCustom() && !m_hasDivider) {
            m_hasDivider = true;
            auto *divider = new QFrame(this);
            divider->setObjectName(QStringLiteral("divider"));
            divider->setFrameShape(QFrame::HLine);
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background: rgba(0,0,0,0.12); border: none;"));
            stack->addSpacing(dividerPadding);
            stack->addWidget(divider);
            stack->addSpacing(dividerPadding);
        }
        // A row is ticked when its category compares equal to selected; if none matches, no row is
        // ticked.
        auto *row = new CategoryRow(category, category == selected, look, this);
        row->setObjectName(QStringLiteral("categoryRow%1").arg(index++));
        // The lambda holds its own copies of the callback and the category, so each click still
        // reports the right category after the loop has ended.
        connect(row, &QAbstractButton::clicked, this, [choose, category] { choose(category); });
        stack->addWidget(row);
    }
}
