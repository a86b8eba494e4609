/*
 * Builds the statistics page as a scroll area whose content widget is thrown away and made again
 * on each rebuild. A rebuild runs at construction and whenever the store's notes, the profile's
 * custom categories or the text index's prepared texts change. Each rebuild copies the notes,
 * works out a DashboardStats over that copy and hands it to the builders of the banner, the four
 * cards and the two panels; before the store's first load has ended it hands them null, and they
 * show an ellipsis where a figure is not known. The painted widgets here draw the banner, icon
 * tiles, share bars and self-shrinking figures, and clicks on category rows and recent rows become
 * selectCategory or selectNote.
 */
#include "views/main/DashboardView.h"

#include "model/UserProfile.h"
#include "storage/NoteStore.h"
#include "views/common/ButtonFrame.h"
#include "views/common/CardFrame.h"
#include "views/common/ColumnsLayout.h"
#include "views/common/FocusFollowingScroll.h"
#include "views/common/KitLabel.h"
#include "views/common/PaletteRoles.h"
#include "views/common/SymbolIcon.h"
#include "views/common/SymbolView.h"
#include "views/common/ViewColors.h"
#include "views/common/ViewFont.h"
#include "views/common/WholeTextWidth.h"
#include "views/main/DashboardStats.h"
#include "views/main/NoteTextIndex.h"
#include "views/main/RecentCaptureRow.h"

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
constexpr int nameColumnWidth = 76;

// Every card and panel shares this fill, outline and corner radius.
CardFrame *cardPanel()
{
    auto *card = new CardFrame;
    card->setFill(ViewColors::columnBackground);
    card->setOutline(ViewColors::divider);
    card->setCornerRadius(cardRadius);
    return card;
}

// The orange banner with two faint circles and the count of captured thoughts; no sentence
// while the count is not known.
class HeroBanner : public QWidget
{
public:
    explicit HeroBanner(std::optional<int> noteCount, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_noteCount(noteCount)
    {
        setObjectName(QStringLiteral("heroBanner"));
        setFixedHeight(bannerHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The sentence, which is empty while the count is unknown, also serves as the accessible
        // name, since the words are only painted and no label holds them.
        setAccessibleName(sentence());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Clipping keeps the circles, which reach past the banner's bounds, from painting outside
        // it.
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
        // With the fixed 100-point height the circles have radius 50 and centres at x 500 and 540,
        // y 0 and 80, so the first is cut at the top edge and both are cut off entirely on a
        // banner narrower than 450; the alphas round to 15 and 10.
        const qreal stackCentre = 80;
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, qRound(255 * 0.06)));
        painter.drawEllipse(QPointF(stackCentre + 420, bounds.center().y() - 50), diameter / 2, diameter / 2);
        painter.setBrush(QColor(255, 255, 255, qRound(255 * 0.04)));
        painter.drawEllipse(QPointF(stackCentre + 460, bounds.center().y() + 30), diameter / 2, diameter / 2);

        // The sentence wraps when the banner is narrow, centred in its height.
        const QRectF textArea = bounds.adjusted(28, 28, -28, -28);
        // A zero count draws the whole invitation semibold; otherwise the sentence is regular and
        // only the count run below is heavy.
        const bool empty = m_noteCount == 0;
        QTextLayout layout(sentence(), ViewFont::font(21, empty ? Weight::semibold : Weight::regular));
        if (m_noteCount && !empty) {
            // The heavy run starts right after the lead text and covers the number and the word
            // thoughts: for 12 notes it spans "12 thoughts", 11 characters from position 16.
            QTextLayout::FormatRange heavyRun;
            heavyRun.start = int(lead().size());
            heavyRun.length = int(countRun().size());
            heavyRun.format.setFont(ViewFont::font(21, Weight::heavy));
            layout.setFormats({heavyRun});
        }
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        qreal textHeight = 0;
        // Each line is laid out at the text area's width, 56 narrower than the banner, and stacked
        // below the last. The summed height then centres the block on the banner's vertical
        // middle, so the area's top and bottom insets play no part.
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
    static QString lead() { return QStringLiteral("You've captured "); }
    QString countRun() const { return QStringLiteral("%1 thoughts").arg(m_noteCount.value_or(0)); }

    QString sentence() const
    {
        if (!m_noteCount)
            return QString();
        if (*m_noteCount == 0)
            return QStringLiteral("Start capturing your first thought");
        return lead() + countRun() + QStringLiteral(" with Vellicot");
    }

    std::optional<int> m_noteCount;
};

// A symbol centred on a tinted rounded square.
class IconTile : public QWidget
{
public:
    // The fill is drawn at fillOpacity while the symbol keeps its full colour; side fixes both the
    // width and the height.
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

// The count's bar: a faint orange track and the category's share of the largest count. It is
// never shorter than `shortest`: where a row would squeeze it to a stub, the panels stack.
class ShareBar : public QWidget
{
public:
    ShareBar(const ColorPair &color, qreal share, int shortest)
        : m_color(color)
        , m_share(share)
        , m_shortest(shortest)
    {
        // At five points high, a radius of half the height rounds both ends of the track and of
        // the fill into pills.
        setFixedHeight(5);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // The hint asks only for the shortest length; the stretch factor the row gives the bar hands
    // it any spare width.
    QSize sizeHint() const override { return minimumSizeHint(); }
    QSize minimumSizeHint() const override { return {m_shortest, height()}; }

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
        // The fill is share times the full width: with a largest count of 8, a count of 2 fills a
        // quarter and the largest fills it all.
        painter.drawRoundedRect(QRectF(0, 0, width() * m_share, height()), radius, radius);
    }

private:
    ColorPair m_color;
    qreal m_share;
    int m_shortest;
};

// Stacks the icon tile, the label, the value widget and the sub caption, in that order; the value
// is added right after the label inside the caption loop.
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

// A figure on one line, shrinking to 70 % of its size where its card is too narrow. It asks
// for room at that smallest size, so the cards make way (take another row) before it is cut.
class FittingLabel : public KitLabel
{
public:
    FittingLabel(const QString &text, qreal fullSize, const ColorPair &color)
        : KitLabel(text, ViewFont::font(fullSize, Weight::heavy), color)
        , m_fullSize(fullSize)
        , m_height(QFontMetrics(font()).height())
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setFixedHeight(m_height);
        setMaximumLines(1);
    }

    QSize sizeHint() const override { return QSize(widthAt(m_fullSize), m_height); }
    QSize minimumSizeHint() const override { return QSize(widthAt(m_fullSize * smallestFactor), m_height); }
    bool hasHeightForWidth() const override { return false; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // One line as tall as at the full size, whatever size the figure is drawn at: the
        // wrapping label's own height adjustment has nothing to do here.
        QLabel::resizeEvent(event);
        qreal size = m_fullSize;
        // Steps down a point at a time and stops at the floor: for 28 points it tries 28, 27 … 20,
        // then 19.6, and keeps the first size that fits, or the floor.
        while (size > m_fullSize * smallestFactor && widthAt(size) > contentsRect().width())
            size = qMax(m_fullSize * smallestFactor, size - 1);
        setFont(ViewFont::font(size, Weight::heavy));
    }

private:
    static constexpr qreal smallestFactor = 0.7;

    int widthAt(qreal size) const
    {
        // The margins are added so the width covers the whole widget, as sizeHint reports it.
        return wholeTextWidth(ViewFont::font(size, Weight::heavy), text()) + contentsMargins().left() +
            contentsMargins().right();
    }

    qreal m_fullSize;
    int m_height;
};

// A card's figure, or an ellipsis while the notes are not loaded yet.
FittingLabel *figure(const QString &name, const std::optional<QString> &text)
{
    // Each figure gets its own object name, built from name, so it can be found apart from the
    // others.
    auto *label = new FittingLabel(text.value_or(QStringLiteral("\u2026")), 28, ViewColors::primaryText);
    label->setObjectName(QStringLiteral("statValue-") + name);
    return label;
}

} // namespace

DashboardView::DashboardView(NoteStore &store, NoteTextIndex &texts, UserProfile &profile, QWidget *parent)
    : QScrollArea(parent)
    , m_store(store)
    , m_texts(texts)
    , m_profile(profile)
{
    setObjectName(QStringLiteral("dashboard"));
    setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width and no horizontal scroll bar appears, so the column
    // layouts wrap cards and panels rather than letting the page scroll sideways.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    PaletteRoles::follow(this, {{QPalette::Window, ViewColors::windowBackground}});
    // The viewport paints the window colour itself; each rebuilt content widget leaves its
    // background unfilled so that colour shows through.
    viewport()->setAutoFillBackground(true);
    PaletteRoles::follow(viewport(), {{QPalette::Window, ViewColors::windowBackground}});
    FocusFollowingScroll::install(this);
    connect(&m_store, &NoteStore::notesChanged, this, &DashboardView::rebuild);
    connect(&m_profile, &UserProfile::customCategoriesChanged, this, &DashboardView::rebuild);
    // Word counts arrive from the worker thread a moment after a large list is loaded.
    connect(&m_texts, &NoteTextIndex::prepared, this, &DashboardView::rebuild);
    // Fills the page once at construction; later fills come only from the three signals above.
    rebuild();
}

void DashboardView::rebuild()
{
    // The notes are copied into a local list because DashboardStats holds only a reference to
    // them. Neither stats nor the pointer to it may be used after rebuild returns, which is why
    // the click handlers capture ids and categories rather than stats.
    const QList<Note> notes = m_store.notes();
    const DashboardStats stats(notes, m_texts);
    // Until the first read of the notes has ended, an empty list is not an empty library: the
    // page shows no figures rather than zeros and the invitation to a first capture.
    const DashboardStats *known = m_store.hasLoaded() ? &stats : nullptr;
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(pagePadding, pagePadding, pagePadding, pagePadding);
    layout->setSpacing(pageSpacing);
    layout->addWidget(new HeroBanner(known ? std::optional<int>(known->noteCount()) : std::nullopt));
    layout->addWidget(buildStatCards(known));
    // Side by side while each keeps the width its rows need, else one above the other.
    auto *panels = new QWidget;
    auto *panelColumns = new ColumnsLayout(2, panels);
    panelColumns->setSpacing(14);
    panelColumns->setEqualRowHeights(false);
    panelColumns->addWidget(buildBreakdownPanel(known));
    panelColumns->addWidget(buildRecentPanel(known));
    layout->addWidget(panels);
    layout->addStretch();
    // setWidget hands the new content to the scroll area, which destroys the previous content
    // widget, so the old cards and rows go with it.
    setWidget(content);
    m_content = content;
}

QWidget *DashboardView::buildStatCards(const DashboardStats *stats)
{
    // A generic helper that runs the given getter on the figures, or yields none while they are
    // unknown; figure turns that none into an ellipsis.
    const auto known = [stats](auto text) {
        return stats ? std::optional<QString>(text(*stats)) : std::nullopt;
    };
    // The word count is read on its own because it can be none even with the figures known, while
    // the text index is still preparing. The card then shows an ellipsis until the prepared signal
    // rebuilds the page.
    const std::optional<int> words = stats ? stats->totalWordCount() : std::nullopt;
    auto *row = new QWidget;
    // Four in a row, or two rows of two where four would cut a figure.
    auto *columns = new ColumnsLayout(4, row);
    columns->setSpacing(12);
    const ColorPair iconYellow(QStringLiteral("c89020"), QStringLiteral("a07000"));
    columns->addWidget(statCard(QStringLiteral("mic.fill"), ViewColors::brandYellow, 0.18, iconYellow,
                                QStringLiteral("Notes Captured"),
                                figure(QStringLiteral("notes"), known([](const DashboardStats &figures) {
                                           return QString::number(figures.noteCount());
                                       })),
                                QStringLiteral("recordings saved")));
    // The default locale groups the digits, such as 12,345 in an English locale.
    columns->addWidget(
        statCard(QStringLiteral("text.alignleft"), ViewColors::brandOrange, 0.12, ViewColors::brandOrange,
                 QStringLiteral("Words Transcribed"),
                 figure(QStringLiteral("words"),
                        words ? std::optional<QString>(QLocale().toString(*words)) : std::nullopt),
                 QStringLiteral("words captured")));
    columns->addWidget(statCard(QStringLiteral("timer"), ViewColors::brandTeal, 0.12, ViewColors::brandTeal,
                                QStringLiteral("Recording Time"),
                                figure(QStringLiteral("time"), known([](const DashboardStats &figures) {
                                           return figures.recordingTimeText();
                                       })),
                                QStringLiteral("total recorded")));
    // The top category card takes a value widget built separately, since it shows a symbol and a
    // name rather than a single figure.
    columns->addWidget(statCard(QStringLiteral("chart.bar.fill"), ViewColors::brandBlue, 0.12,
                                ViewColors::brandBlue, QStringLiteral("Top Category"),
                                topCategoryValue(stats), QStringLiteral("most captured")));
    return row;
}

QWidget *DashboardView::topCategoryValue(const DashboardStats *stats)
{
    const std::optional<NoteCategory> category = stats ? stats->topCategory() : std::nullopt;
    QWidget *value = nullptr;
    if (category) {
        const AnyCategory any = AnyCategory::system(*category);
        value = new QWidget;
        auto *layout = new QHBoxLayout(value);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        layout->addWidget(new SymbolView(any.sfSymbol(), 14, ViewColors::brandBlue));
        // The name stretches to the row's remaining width and, like the figures, shrinks when the
        // card is narrow.
        auto *name = new FittingLabel(any.displayName(), 17, ViewColors::brandBlue);
        name->setObjectName(QStringLiteral("topCategoryName"));
        layout->addWidget(name, 1);
    } else {
        // No single top category, or none known yet.
        value = new KitLabel(stats ? QStringLiteral("\u2014") : QStringLiteral("\u2026"),
                             ViewFont::font(24, Weight::heavy), ViewColors::mutedText);
    }
    value->setObjectName(QStringLiteral("topCategory"));
    // Every form of the value is fixed at the height of a 28-point heavy figure, so this card
    // lines up with the other three whatever it shows.
    value->setFixedHeight(QFontMetrics(ViewFont::font(28, Weight::heavy)).height());
    return value;
}

QWidget *DashboardView::panel(const QString &title, QVBoxLayout *&body)
{
    CardFrame *card = cardPanel();
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    layout->setSpacing(12);
    layout->addWidget(
        new KitLabel(title, ViewFont::caption(10, Weight::bold, sectionTracking), ViewColors::mutedText));
    // The body is handed back through the reference so the caller can fill it; the outer layout
    // takes ownership of it through addLayout.
    body = new QVBoxLayout;
    layout->addLayout(body);
    return card;
}

// What a panel without rows says: that there are no notes, or nothing yet while they load.
QWidget *DashboardView::panelNote(const DashboardStats *stats)
{
    return new KitLabel(stats ? QStringLiteral("No notes yet") : QStringLiteral("\u2026"), ViewFont::font(13),
                        ViewColors::mutedText);
}

QWidget *DashboardView::buildBreakdownPanel(const DashboardStats *stats)
{
    QVBoxLayout *body = nullptr;
    QWidget *card = panel(QStringLiteral("By Category"), body);
    const QList<DashboardStats::CategoryCount> counts =
        stats ? stats->categoryCounts() : QList<DashboardStats::CategoryCount>();
    if (counts.isEmpty()) {
        body->addWidget(panelNote(stats));
        return card;
    }
    body->setSpacing(8);
    // The counts are sorted most first, so the first entry holds the largest count and no share
    // exceeds 1.
    const int largest = counts.first().count;
    // The names share one column, 76 points wide or as wide as the longest name needs.
    const QFont nameFont = ViewFont::font(12, Weight::medium);
    int nameWidth = nameColumnWidth;
    for (const DashboardStats::CategoryCount &entry : counts)
        nameWidth =
            qMax(nameWidth, wholeTextWidth(nameFont, AnyCategory::system(entry.category).displayName()));
    for (const DashboardStats::CategoryCount &entry : counts) {
        const AnyCategory any = AnyCategory::system(entry.category);
        const ColorPair color = ColorPair::fixed(any.colorHex());
        auto *row = new ButtonFrame;
        row->setObjectName(QStringLiteral("categoryRow-") + rawValue(entry.category));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(9);
        layout->addWidget(new IconTile(any.sfSymbol(), 11, color, color, 0.12, 22, 6));
        auto *name = new KitLabel(any.displayName(), nameFont, ViewColors::secondaryText);
        name->setObjectName(QStringLiteral("categoryName-") + rawValue(entry.category));
        // Every name gets the same fixed width, so the bars of all rows start at one edge.
        name->setFixedWidth(nameWidth);
        layout->addWidget(name);
        // A bar as long as the names' column at least, so a share still reads as one.
        layout->addWidget(new ShareBar(color, qreal(entry.count) / largest, nameWidth), 1);
        const QFont countFont = ViewFont::font(12, Weight::bold);
        const QString countText = QString::number(entry.count);
        auto *count = new KitLabel(countText, countFont, ViewColors::mutedText);
        count->setObjectName(QStringLiteral("categoryCount-") + rawValue(entry.category));
        // 22 points wide, or wider when the number needs it: a count is never cut, also where
        // the row is squeezed to the least its bar keeps.
        count->setMinimumWidth(qMax(countWidth, wholeTextWidth(countFont, countText)));
        // The Minimum policy lets the count grow but never shrink below the width set above.
        count->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
        count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        layout->addWidget(count);
        layout->addWidget(new SymbolView(QStringLiteral("chevron.right"), 9, ViewColors::mutedText));
        const NoteCategory category = entry.category;
        // The category is copied into the lambda so the click does not depend on entry, which ends
        // with this loop iteration.
        connect(row, &ButtonFrame::clicked, this, [this, category] { Q_EMIT selectCategory(category); });
        body->addWidget(row);
    }
    return card;
}

QWidget *DashboardView::buildRecentPanel(const DashboardStats *stats)
{
    QVBoxLayout *body = nullptr;
    QWidget *card = panel(QStringLiteral("Recent Captures"), body);
    const QList<Note> recent = stats ? stats->recentNotes() : QList<Note>();
    if (recent.isEmpty()) {
        body->addWidget(panelNote(stats));
        return card;
    }
    body->setSpacing(0);
    // The custom categories are read once for all rows, and each note resolves against them, so a
    // row can show a custom category even though the statistics count system categories alone.
    const QList<CustomCategory> customCategories = m_profile.customCategories();
    for (const Note &note : recent) {
        // The last argument is false only for the row whose id equals the final note's.
        auto *row = new RecentCaptureRow(note.resolvedCategory(customCategories), m_texts.preview(note),
                                         DashboardStats::recentDurationText(note.durationSeconds),
                                         note.id != recent.last().id);
        const QUuid id = note.id;
        // The id is copied for the lambda, which outlives both note and recent.
        connect(row, &ButtonFrame::clicked, this, [this, id] { Q_EMIT selectNote(id); });
        body->addWidget(row);
    }
    return card;
}
