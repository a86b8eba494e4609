#include "views/main/DashboardView.h"

#include "model/UserProfile.h"
#include "storage/NoteStore.h"
#include "views/common/ButtonFrame.h"
#include "views/common/CardFrame.h"
#include "views/common/KitLabel.h"
#include "views/common/PaletteRoles.h"
#include "views/common/SymbolIcon.h"
#include "views/common/SymbolView.h"
#include "views/common/ViewColors.h"
#include "views/common/ViewFont.h"
#include "views/main/CategoryBadge.h"
#include "views/main/DashboardStats.h"
#include "views/main/NoteTextIndex.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>

using Weight = ViewFont::Weight;

namespace {

constexpr int pagePadding = 28;
constexpr int pageSpacing = 18;
constexpr int cardPadding = 18;
constexpr qreal cardRadius = 14;
constexpr qreal sectionTracking = 0.9;
constexpr int bannerHeight = 100;
constexpr int countWidth = 22;
constexpr qreal recentDividerOpacity = 0.5;

CardFrame *cardPanel()
{
    auto *card = new CardFrame;
    card->setFill(ViewColors::columnBackground);
    card->setOutline(ViewColors::divider);
    card->setCornerRadius(cardRadius);
    return card;
}

// The orange banner with two faint circles and the count of captured thoughts.
class HeroBanner : public QWidget
{
public:
    explicit HeroBanner(int noteCount, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_noteCount(noteCount)
    {
        setFixedHeight(bannerHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipRect(rect());
        const QRectF bounds(rect());
        QLinearGradient gradient(bounds.topLeft(), bounds.bottomRight());
        gradient.setColorAt(0, ViewColors::brandOrange.color());
        gradient.setColorAt(1, ColorPair::fixed(QStringLiteral("e05a00")).color());
        QPainterPath body;
        body.addRoundedRect(bounds, 16, 16);
        painter.fillPath(body, gradient);

        // Two circles as tall as the banner, in frames 160 and 110 wide at its leading edge,
        // moved right (and up or down) by fixed amounts.
        const qreal diameter = bounds.height();
        const qreal stackCentre = 80;
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, qRound(255 * 0.06)));
        painter.drawEllipse(QPointF(stackCentre + 420, bounds.center().y() - 50), diameter / 2, diameter / 2);
        painter.setBrush(QColor(255, 255, 255, qRound(255 * 0.04)));
        painter.drawEllipse(QPointF(stackCentre + 460, bounds.center().y() + 30), diameter / 2, diameter / 2);

        // The sentence wraps when the banner is narrow, centred in its height.
        const QRectF textArea = bounds.adjusted(28, 28, -28, -28);
        const QString lead = QStringLiteral("You've captured ");
        const QString count = QStringLiteral("%1 thoughts").arg(m_noteCount);
        const QString sentence = m_noteCount == 0 ? QStringLiteral("Start capturing your first thought")
                                                  : lead + count + QStringLiteral(" with Vellicot");
        QTextLayout layout(sentence,
                           ViewFont::font(21, m_noteCount == 0 ? Weight::semibold : Weight::regular));
        if (m_noteCount > 0) {
            QTextLayout::FormatRange heavyRun;
            heavyRun.start = int(lead.size());
            heavyRun.length = int(count.size());
            heavyRun.format.setFont(ViewFont::font(21, Weight::heavy));
            layout.setFormats({heavyRun});
        }
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        qreal textHeight = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(textArea.width());
            line.setPosition(QPointF(0, textHeight));
            textHeight += line.height();
        }
        layout.endLayout();
        painter.setPen(Qt::white);
        layout.draw(&painter, QPointF(textArea.left(), bounds.center().y() - textHeight / 2));
    }

private:
    int m_noteCount;
};

// A symbol centred on a tinted rounded square.
class IconTile : public QWidget
{
public:
    IconTile(const QString &symbol, qreal fontSize, const ColorPair &color, const ColorPair &fill,
             qreal fillOpacity, int side, qreal radius)
        : m_symbol(symbol)
        , m_fontSize(fontSize)
        , m_color(color)
        , m_fill(fill)
        , m_fillOpacity(fillOpacity)
        , m_radius(radius)
    {
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        painter.fillPath(shape, m_fill.color(m_fillOpacity));
        SymbolIcon::paint(painter, QRectF(rect()), m_symbol, SymbolIcon::pixelSizeForFont(m_fontSize),
                          m_color.color());
    }

private:
    QString m_symbol;
    qreal m_fontSize;
    ColorPair m_color;
    ColorPair m_fill;
    qreal m_fillOpacity;
    qreal m_radius;
};

// The count's bar: a faint orange track and the category's share of the largest count.
class ShareBar : public QWidget
{
public:
    ShareBar(const ColorPair &color, qreal share)
        : m_color(color)
        , m_share(share)
    {
        setFixedHeight(5);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const qreal radius = height() / 2.0;
        painter.setBrush(ViewColors::brandOrange.color(0.1));
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
        painter.setBrush(m_color.color());
        painter.drawRoundedRect(QRectF(0, 0, width() * m_share, height()), radius, radius);
    }

private:
    ColorPair m_color;
    qreal m_share;
};

QWidget *statCard(const QString &icon, const ColorPair &iconFill, qreal iconFillOpacity,
                  const ColorPair &iconColor, const QString &label, QWidget *value, const QString &sub)
{
    CardFrame *card = cardPanel();
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    layout->setSpacing(10);
    layout->addWidget(new IconTile(icon, 15, iconColor, iconFill, iconFillOpacity, 34, 10));
    // In a narrow window the captions wrap rather than widen the row of cards.
    for (const QString &caption : {label, sub}) {
        auto *text = new KitLabel(caption, ViewFont::font(11), ViewColors::mutedText);
        text->setMaximumLines(2);
        layout->addWidget(text);
        if (caption == label)
            layout->addWidget(value);
    }
    return card;
}

// The big figure of a card, shrinking to 70 % of its size when the card is too narrow.
class FigureLabel : public KitLabel
{
public:
    explicit FigureLabel(const QString &text)
        : KitLabel(text, ViewFont::font(28, Weight::heavy), ViewColors::primaryText)
    {
        setMinimumWidth(0);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFixedHeight(QFontMetrics(font()).height());
        // Past 70 % of its size a figure that still does not fit ends in an ellipsis.
        setMaximumLines(1);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        KitLabel::resizeEvent(event);
        constexpr qreal fullSize = 28;
        constexpr qreal smallestFactor = 0.7;
        qreal size = fullSize;
        while (size > fullSize * smallestFactor &&
               QFontMetrics(ViewFont::font(size, Weight::heavy)).horizontalAdvance(text()) > width())
            size -= 1;
        setFont(ViewFont::font(size, Weight::heavy));
    }
};

// A recent capture: the whole row takes clicks; a faint line lies over its bottom edge when
// another row follows, inside the row rather than as a layout item of its own.
class RecentRow : public ButtonFrame
{
public:
    explicit RecentRow(bool dividerBelow)
        : m_dividerBelow(dividerBelow)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_dividerBelow)
            return;
        QPainter painter(this);
        painter.fillRect(QRect(0, height() - 1, width(), 1), ViewColors::divider.color(recentDividerOpacity));
    }

private:
    bool m_dividerBelow;
};

} // namespace

DashboardView::DashboardView(NoteStore &store, NoteTextIndex &texts, UserProfile &profile, QWidget *parent)
    : QScrollArea(parent)
    , m_store(store)
    , m_texts(texts)
    , m_profile(profile)
{
    setObjectName(QStringLiteral("dashboard"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    PaletteRoles::follow(this, {{QPalette::Window, ViewColors::windowBackground}});
    viewport()->setAutoFillBackground(true);
    PaletteRoles::follow(viewport(), {{QPalette::Window, ViewColors::windowBackground}});
    connect(&m_store, &NoteStore::notesChanged, this, &DashboardView::rebuild);
    connect(&m_profile, &UserProfile::customCategoriesChanged, this, &DashboardView::rebuild);
    // Word counts arrive from the worker thread a moment after a large list is loaded.
    connect(&m_texts, &NoteTextIndex::prepared, this, &DashboardView::rebuild);
    rebuild();
}

void DashboardView::rebuild()
{
    const QList<Note> notes = m_store.notes();
    const DashboardStats stats(notes, m_texts);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(pagePadding, pagePadding, pagePadding, pagePadding);
    layout->setSpacing(pageSpacing);
    layout->addWidget(new HeroBanner(stats.noteCount()));
    layout->addWidget(buildStatCards(stats));
    auto *panels = new QHBoxLayout;
    panels->setSpacing(14);
    panels->addWidget(buildBreakdownPanel(stats), 1, Qt::AlignTop);
    panels->addWidget(buildRecentPanel(stats), 1, Qt::AlignTop);
    layout->addLayout(panels);
    layout->addStretch();
    setWidget(content);
    m_content = content;
}

QWidget *DashboardView::buildStatCards(const DashboardStats &stats)
{
    auto *row = new QWidget;
    auto *grid = new QGridLayout(row);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(0);
    const ColorPair iconYellow(QStringLiteral("c89020"), QStringLiteral("a07000"));
    grid->addWidget(statCard(QStringLiteral("mic.fill"), ViewColors::brandYellow, 0.18, iconYellow,
                             QStringLiteral("Notes Captured"),
                             new FigureLabel(QString::number(stats.noteCount())),
                             QStringLiteral("recordings saved")),
                    0, 0);
    grid->addWidget(
        statCard(QStringLiteral("text.alignleft"), ViewColors::brandOrange, 0.12, ViewColors::brandOrange,
                 QStringLiteral("Words Transcribed"),
                 new FigureLabel(stats.totalWordCount() ? QLocale().toString(*stats.totalWordCount())
                                                        : QStringLiteral("\u2026")),
                 QStringLiteral("words captured")),
        0, 1);
    grid->addWidget(statCard(QStringLiteral("timer"), ViewColors::brandTeal, 0.12, ViewColors::brandTeal,
                             QStringLiteral("Recording Time"), new FigureLabel(stats.recordingTimeText()),
                             QStringLiteral("total recorded")),
                    0, 2);

    QWidget *top = nullptr;
    if (const std::optional<NoteCategory> category = stats.topCategory()) {
        const AnyCategory any = AnyCategory::system(*category);
        top = new QWidget;
        auto *topLayout = new QHBoxLayout(top);
        topLayout->setContentsMargins(0, 0, 0, 0);
        topLayout->setSpacing(6);
        topLayout->addWidget(new SymbolView(any.sfSymbol(), 14, ViewColors::brandBlue));
        auto *name =
            new KitLabel(any.displayName(), ViewFont::font(17, Weight::heavy), ViewColors::brandBlue);
        name->setMaximumLines(1);
        topLayout->addWidget(name, 1);
        top->setFixedHeight(QFontMetrics(ViewFont::font(28, Weight::heavy)).height());
    } else {
        top =
            new KitLabel(QStringLiteral("\u2014"), ViewFont::font(24, Weight::heavy), ViewColors::mutedText);
        top->setFixedHeight(QFontMetrics(ViewFont::font(28, Weight::heavy)).height());
    }
    top->setObjectName(QStringLiteral("topCategory"));
    grid->addWidget(statCard(QStringLiteral("chart.bar.fill"), ViewColors::brandBlue, 0.12,
                             ViewColors::brandBlue, QStringLiteral("Top Category"), top,
                             QStringLiteral("most captured")),
                    0, 3);
    for (int column = 0; column < 4; ++column)
        grid->setColumnStretch(column, 1);
    return row;
}

QWidget *DashboardView::panel(const QString &title, QVBoxLayout *&body)
{
    CardFrame *card = cardPanel();
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    layout->setSpacing(12);
    layout->addWidget(
        new KitLabel(title, ViewFont::caption(10, Weight::bold, sectionTracking), ViewColors::mutedText));
    body = new QVBoxLayout;
    layout->addLayout(body);
    return card;
}

QWidget *DashboardView::buildBreakdownPanel(const DashboardStats &stats)
{
    QVBoxLayout *body = nullptr;
    QWidget *card = panel(QStringLiteral("By Category"), body);
    const QList<DashboardStats::CategoryCount> counts = stats.categoryCounts();
    if (counts.isEmpty()) {
        body->addWidget(
            new KitLabel(QStringLiteral("No notes yet"), ViewFont::font(13), ViewColors::mutedText));
        return card;
    }
    body->setSpacing(8);
    const int largest = counts.first().count;
    for (const DashboardStats::CategoryCount &entry : counts) {
        const AnyCategory any = AnyCategory::system(entry.category);
        const ColorPair color = ColorPair::fixed(any.colorHex());
        auto *row = new ButtonFrame;
        row->setObjectName(QStringLiteral("categoryRow-") + rawValue(entry.category));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(9);
        layout->addWidget(new IconTile(any.sfSymbol(), 11, color, color, 0.12, 22, 6));
        auto *name =
            new KitLabel(any.displayName(), ViewFont::font(12, Weight::medium), ViewColors::secondaryText);
        name->setFixedWidth(76);
        name->setMaximumLines(1);
        layout->addWidget(name);
        layout->addWidget(new ShareBar(color, qreal(entry.count) / largest), 1);
        auto *count = new KitLabel(QString::number(entry.count), ViewFont::font(12, Weight::bold),
                                   ViewColors::mutedText);
        count->setObjectName(QStringLiteral("categoryCount-") + rawValue(entry.category));
        // 22 points wide, or wider when the number needs it: a count is never cut.
        count->setMinimumWidth(countWidth);
        count->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
        count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        layout->addWidget(count);
        layout->addWidget(new SymbolView(QStringLiteral("chevron.right"), 9, ViewColors::mutedText));
        const NoteCategory category = entry.category;
        connect(row, &ButtonFrame::clicked, this, [this, category] { Q_EMIT selectCategory(category); });
        body->addWidget(row);
    }
    return card;
}

QWidget *DashboardView::buildRecentPanel(const DashboardStats &stats)
{
    QVBoxLayout *body = nullptr;
    QWidget *card = panel(QStringLiteral("Recent Captures"), body);
    const QList<Note> recent = stats.recentNotes();
    if (recent.isEmpty()) {
        body->addWidget(
            new KitLabel(QStringLiteral("No notes yet"), ViewFont::font(13), ViewColors::mutedText));
        return card;
    }
    body->setSpacing(0);
    const QList<CustomCategory> customCategories = m_profile.customCategories();
    for (const Note &note : recent) {
        auto *row = new RecentRow(note.id != recent.last().id);
        row->setObjectName(QStringLiteral("recentRow"));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 10, 0, 10);
        layout->setSpacing(9);
        layout->setAlignment(Qt::AlignTop);
        // The badge sits one point lower than the text beside it.
        auto *badgeBox = new QWidget;
        auto *badgeLayout = new QVBoxLayout(badgeBox);
        badgeLayout->setContentsMargins(0, 1, 0, 0);
        badgeLayout->addWidget(new CategoryBadge(note.resolvedCategory(customCategories)));
        layout->addWidget(badgeBox, 0, Qt::AlignTop);
        auto *text = new KitLabel(m_texts.texts(note).displayText, ViewFont::font(12, Weight::medium),
                                  ViewColors::secondaryText);
        text->setMaximumLines(2);
        text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        layout->addWidget(text, 1, Qt::AlignTop);
        auto *duration = new KitLabel(DashboardStats::recentDurationText(note.durationSeconds),
                                      ViewFont::font(11), ViewColors::mutedText);
        duration->setContentsMargins(0, 1, 0, 0);
        duration->setMaximumLines(1);
        layout->addWidget(duration, 0, Qt::AlignTop);
        const QUuid id = note.id;
        connect(row, &ButtonFrame::clicked, this, [this, id] { Q_EMIT selectNote(id); });
        body->addWidget(row);
    }
    return card;
}
