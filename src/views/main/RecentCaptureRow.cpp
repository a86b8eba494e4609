#include "views/main/RecentCaptureRow.h"

#include "views/common/KitLabel.h"
#include "views/common/ViewColors.h"
#include "views/common/ViewFont.h"
#include "views/main/CategoryBadge.h"

#include <QLayout>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int verticalInset = 10;
constexpr int itemSpacing = 9;
// Below this the text beside the badge would show a word or two a line.
constexpr int narrowestText = 140;
constexpr int lineGap = 6;
// The badge and the duration sit one point below the top of the text.
constexpr int textLead = 1;
constexpr qreal dividerOpacity = 0.5;

// Badge, text and duration on one line when the text keeps room to be read; otherwise the
// badge and the duration on a first line (one under the other when even they do not fit side
// by side) and the text across the whole width below them.
class RecentRowLayout : public QLayout
{
public:
    RecentRowLayout(QWidget *badge, QWidget *text, QWidget *duration, QWidget *parent)
        : QLayout(parent)
    {
        setContentsMargins(0, verticalInset, 0, verticalInset);
        for (QWidget *widget : {badge, text, duration}) {
            addChildWidget(widget);
            m_items.append(new QWidgetItem(widget));
        }
    }

    ~RecentRowLayout() override { qDeleteAll(m_items); }

    void addItem(QLayoutItem *item) override { m_items.append(item); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override
    {
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    int count() const override { return int(m_items.size()); }

    QSize sizeHint() const override
    {
        const int width =
            badgeSize().width() + durationSize().width() + 2 * itemSpacing + text()->sizeHint().width();
        return QSize(width, heightForWidth(width));
    }

    // The badge and the duration side by side: narrower than that, the row's parent should
    // rather take another shape.
    QSize minimumSize() const override
    {
        const int width = badgeSize().width() + itemSpacing + durationSize().width();
        return QSize(width, 0);
    }

    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        return arrange(QRect(0, verticalInset, width, 0), false) + 2 * verticalInset;
    }

    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        arrange(contentsRect(), true);
    }

private:
    QLayoutItem *badge() const { return m_items.at(0); }
    QLayoutItem *text() const { return m_items.at(1); }
    QLayoutItem *duration() const { return m_items.at(2); }
    QSize badgeSize() const { return badge()->sizeHint(); }
    QSize durationSize() const { return duration()->sizeHint(); }

    // Places the three items in `area` when `place`; returns the height they take.
    int arrange(const QRect &area, bool place) const
    {
        const QSize badgeSize = this->badgeSize();
        const QSize durationSize = this->durationSize();
        const int besideText = area.width() - badgeSize.width() - durationSize.width() - 2 * itemSpacing;
        if (besideText >= narrowestText) {
            const int textHeight = text()->heightForWidth(besideText);
            if (place) {
                badge()->setGeometry(QRect(area.topLeft() + QPoint(0, textLead), badgeSize));
                text()->setGeometry(
                    QRect(area.left() + badgeSize.width() + itemSpacing, area.top(), besideText, textHeight));
                duration()->setGeometry(
                    QRect(QPoint(area.right() + 1 - durationSize.width(), area.top()), durationSize));
            }
            return std::max({textLead + badgeSize.height(), textHeight, durationSize.height()});
        }
        int y = area.top();
        const bool sideBySide = badgeSize.width() + itemSpacing + durationSize.width() <= area.width();
        if (place) {
            badge()->setGeometry(QRect(QPoint(area.left(), y), badgeSize));
            const QPoint durationAt = sideBySide ? QPoint(area.right() + 1 - durationSize.width(), y)
                                                 : QPoint(area.left(), y + badgeSize.height() + lineGap);
            duration()->setGeometry(QRect(durationAt, durationSize));
        }
        y += sideBySide ? qMax(badgeSize.height(), durationSize.height())
                        : badgeSize.height() + lineGap + durationSize.height();
        y += lineGap;
        const int textHeight = text()->heightForWidth(area.width());
        if (place)
            text()->setGeometry(QRect(area.left(), y, area.width(), textHeight));
        return y + textHeight - area.top();
    }

    QList<QLayoutItem *> m_items;
};

} // namespace

RecentCaptureRow::RecentCaptureRow(const AnyCategory &category, const QString &text, const QString &duration,
                                   bool dividerBelow, QWidget *parent)
    : ButtonFrame(parent)
    , m_dividerBelow(dividerBelow)
{
    setObjectName(QStringLiteral("recentRow"));
    auto *badge = new CategoryBadge(category);
    auto *textLabel =
        new KitLabel(text, ViewFont::font(12, ViewFont::Weight::medium), ViewColors::secondaryText);
    textLabel->setObjectName(QStringLiteral("recentText"));
    textLabel->setMaximumLines(2);
    // A duration is never cut: the row gives it the width it asks for.
    auto *durationLabel = new KitLabel(duration, ViewFont::font(11), ViewColors::mutedText);
    durationLabel->setObjectName(QStringLiteral("recentDuration"));
    durationLabel->setContentsMargins(0, textLead, 0, 0);
    new RecentRowLayout(badge, textLabel, durationLabel, this);
}

void RecentCaptureRow::paintEvent(QPaintEvent *event)
{
    if (m_dividerBelow) {
        QPainter painter(this);
        painter.fillRect(QRect(0, height() - 1, width(), 1), ViewColors::divider.color(dividerOpacity));
    }
    // The focus mark, over the divider.
    ButtonFrame::paintEvent(event);
}
