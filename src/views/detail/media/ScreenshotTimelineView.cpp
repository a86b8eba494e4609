/*
 * Builds a note's screenshot section. A "no screenshots" label is always in the layout, and a card
 * is made on the first non-empty list. The card holds a header with the count and a
 * sideways-scrolling strip of thumbnail tiles. rebuildTiles recreates every tile from the
 * time-sorted list, and placeTiles positions them by hand; it runs again whenever the strip's
 * width changes. A click opens one shared preview dialog, made on demand and held through a
 * QPointer: its step signal loops back into openPreview, and its closing clears the selection. The
 * selection is matched by screenshot id, so it survives a rebuild.
 */
#include "views/detail/media/ScreenshotTimelineView.h"

#include "services/text/NoteMerger.h"
#include "views/common/CardFrame.h"
#include "views/common/KitLabel.h"
#include "views/common/PaintedBadge.h"
#include "views/common/SymbolView.h"
#include "views/common/ViewColors.h"
#include "views/common/ViewFont.h"
#include "views/detail/media/CaptionHeader.h"
#include "views/detail/media/ScreenshotPreviewView.h"

#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <functional>

namespace {

constexpr int kCardPadding = 12;
constexpr int kTileSpacing = 12;
constexpr int kStripPaddingH = 2;
constexpr int kStripPaddingV = 8;
// Qt reports one ordinary wheel notch as an angle delta of 120.
constexpr int kWheelNotch = 120;
// The smallest a tile gets in a narrow strip; below it the strip scrolls.
constexpr int kLeastTileWidth = 64;

// A strip of more tiles than its width shows says so with a scroll bar under them, which takes
// room of its own rather than covering the tiles; a strip that shows them all has none. An
// ordinary mouse wheel turns the strip sideways; at either end the wheel goes on to scroll the
// page around it.
class HorizontalStrip : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;

    // Called on each change of width, for the tiles to follow it.
    std::function<void()> widthChanged;

    // The bar comes and goes with the width, and the strip's height with it.
    void showWhetherItScrolls(int tilesHeight)
    {
        // The strip scrolls when the tiles' widget is wider than the strip itself.
        const bool scrolls = widget() && widget()->width() > width();
        const int height = tilesHeight + (scrolls ? horizontalScrollBar()->sizeHint().height() : 0);
        setHorizontalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        // Compares first, so a call with the height already set leaves the geometry alone.
        if (minimumHeight() != height || maximumHeight() != height)
            setFixedHeight(height);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QScrollArea::resizeEvent(event);
        // Only width changes call back. The height that showWhetherItScrolls sets from inside
        // placeTiles does not start placeTiles again.
        if (event->oldSize().width() != width() && widthChanged)
            widthChanged();
    }

    void wheelEvent(QWheelEvent *event) override
    {
        const QPoint angle = event->angleDelta();
        // A horizontal delta wins; an ordinary vertical wheel is used otherwise.
        const int delta = angle.x() != 0 ? angle.x() : angle.y();
        QScrollBar *bar = horizontalScrollBar();
        const int before = bar->value();
        // One notch moves about one tile.
        bar->setValue(before -
                      delta * (ScreenshotThumbnailView::kTileSize.width() + kTileSpacing) / kWheelNotch);
        // One notch of 120 moves the bar 148 + 12 = 160 px. The event is ignored when the bar did
        // not move, at either end or when nothing scrolls, so it passes on to the page around the
        // strip.
        event->setAccepted(bar->value() != before);
    }
};

} // namespace

ScreenshotTimelineView::ScreenshotTimelineView(const QList<NoteScreenshot> &screenshots,
                                               ScreenshotDesktop desktop, QWidget *parent)
    : QWidget(parent)
    , m_screenshots(screenshots)
    , m_desktop(desktop)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Always in the layout above the card. rebuildTiles shows it only for an empty list.
    auto *none = new KitLabel(QStringLiteral("No screenshots captured during this recording"),
                              ViewFont::font(12, ViewFont::Weight::medium), ViewColors::mutedText, this);
    none->setContentsMargins(0, 4, 0, 4);
    none->setWordWrap(true);
    m_none = none;
    layout->addWidget(m_none);
    rebuildTiles();
}

ScreenshotTimelineView::~ScreenshotTimelineView()
{
    // The preview's parent is the window, not this view, so it is deleted here. The QPointer is
    // null once the dialog has closed and deleted itself, and deleting null does nothing.
    delete m_preview;
}

void ScreenshotTimelineView::setScreenshots(const QList<NoteScreenshot> &screenshots)
{
    // An equal list keeps the tiles, with their loaded thumbnails and their selection.
    if (screenshots == m_screenshots)
        return;
    m_screenshots = screenshots;
    rebuildTiles();
    // The neighbours are worked out again from the new sorted list around the same screenshot.
    if (m_selected && m_preview && m_preview->isVisible()) {
        // The preview stays on its screenshot; its steps follow the new list.
        m_preview->setNeighbours(previousScreenshot(*m_selected), nextScreenshot(*m_selected));
    }
}

// Made once, on the first non-empty list. After that, an empty list only hides it.
void ScreenshotTimelineView::makeCard()
{
    auto *card = new CardFrame(this);
    card->setFill(ViewColors::columnBackground);
    card->setOutline(ViewColors::divider, 0.8);
    card->setCornerRadius(8);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    cardLayout->setSpacing(10);
    cardLayout->addWidget(makeHeader());
    cardLayout->addWidget(makeStrip());
    m_card = card;
    layout()->addWidget(m_card);
}

QWidget *ScreenshotTimelineView::makeHeader()
{
    auto *symbol = new SymbolView(QStringLiteral("timeline.selection"), 12, ViewColors::brandOrange, 0);
    auto *caption = new KitLabel(QStringLiteral("Screenshots"),
                                 ViewFont::caption(11, ViewFont::Weight::bold, 1.1), ViewColors::mutedText);
    // Kept so rebuildTiles can update the count text.
    m_count = new PaintedBadge;
    m_count->setTextFont(ViewFont::monospaced(11, ViewFont::Weight::bold));
    m_count->setContentColor(ViewColors::brandOrange);
    m_count->setFill(ViewColors::selectedFill, 1.0, 5);
    m_count->setPadding(QMargins(6, 2, 6, 2));
    return new CaptionHeader(symbol, caption, m_count, 8, this);
}

QWidget *ScreenshotTimelineView::makeStrip()
{
    // A plain holder for tiles placed by hand. Its transparent background lets the card show
    // through.
    m_strip = new QWidget;
    m_strip->setAttribute(Qt::WA_TranslucentBackground);
    auto *strip = new HorizontalStrip(this);
    m_scroll = strip;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area does not size the holder. placeTiles sets its width to the tiles' total,
    // which showWhetherItScrolls compares with the strip.
    m_scroll->setWidgetResizable(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setWidget(m_strip);
    // The scroll area paints its widget's background by default; the card shows through here.
    m_strip->setAutoFillBackground(false);
    // The height for full-size tiles without a bar. placeTiles sets the real height.
    m_scroll->setFixedHeight(ScreenshotThumbnailView::kTileSize.height() + 2 * kStripPaddingV);
    // Ties each width change of the strip to placing the tiles again.
    strip->widthChanged = [this] { placeTiles(); };
    return m_scroll;
}

void ScreenshotTimelineView::rebuildTiles()
{
    const bool empty = m_screenshots.isEmpty();
    m_none->setVisible(empty);
    // Every tile is deleted and recreated, so each new tile asks the cache for its thumbnail again
    // on its first paint.
    qDeleteAll(m_tiles);
    m_tiles.clear();
    if (empty) {
        if (m_card)
            m_card->hide();
        return;
    }
    if (!m_card)
        makeCard();
    m_card->show();
    // The count is the size of the whole list, which is also the number of tiles.
    m_count->setText(QString::number(m_screenshots.size()));
    for (const NoteScreenshot &screenshot : sortedScreenshots()) {
        auto *view = new ScreenshotThumbnailView(screenshot, m_desktop, m_strip);
        // Captures the screenshot by value, so the click still opens it after the list changes.
        connect(view, &QAbstractButton::clicked, this, [this, screenshot] { openPreview(screenshot); });
        // Keeps the selection on a rebuild by matching ids.
        view->setSelected(m_selected && m_selected->id == screenshot.id);
        view->show();
        m_tiles.append(view);
    }
    placeTiles();
}

// Placed by hand: each tile's margin for its shadow reaches into the gap to its neighbours. A
// strip narrower than one tile shows its tiles smaller, so a single screenshot fits its card.
void ScreenshotTimelineView::placeTiles()
{
    // Nothing is placed before the strip exists or when there are no tiles. The second check also
    // keeps `tile` from staying empty below.
    if (!m_scroll || m_tiles.isEmpty())
        return;
    const int room = m_scroll->width() - 2 * kStripPaddingH;
    // Every tile takes the room left, clamped between 64 and 148. A strip 100 px wide gives room
    // 96, so the tiles are 96 px wide; a strip 40 px wide gives tiles 64 px wide, and the strip
    // scrolls.
    const int tileWidth = qBound(kLeastTileWidth, room, ScreenshotThumbnailView::kTileSize.width());
    const int margin = ScreenshotThumbnailView::kShadowMargin;
    int x = kStripPaddingH;
    QSize tile;
    for (ScreenshotThumbnailView *view : std::as_const(m_tiles)) {
        view->setTileWidth(tileWidth);
        tile = view->tileSize();
        // Moved back by the margin so the drawn tile starts at x, while its shadow margin overlaps
        // the padding and the gap.
        view->move(x - margin, kStripPaddingV - margin);
        x += tile.width() + kTileSpacing;
    }
    // Drops the spacing after the last tile and adds the right padding. Three full tiles end at x
    // = 2 + 3 * 160 = 482, so the width is 482 - 12 + 2 = 472.
    m_strip->resize(x - kTileSpacing + kStripPaddingH, tile.height() + 2 * kStripPaddingV);
    static_cast<HorizontalStrip *>(m_scroll)->showWhetherItScrolls(tile.height() + 2 * kStripPaddingV);
}

QList<NoteScreenshot> ScreenshotTimelineView::sortedScreenshots() const
{
    QList<NoteScreenshot> sorted = m_screenshots;
    // The order comes from the note merger's sortScreenshotsByTime.
    sortScreenshotsByTime(sorted);
    return sorted;
}

std::optional<NoteScreenshot>
ScreenshotTimelineView::previousScreenshot(const NoteScreenshot &screenshot) const
{
    // A linear search by id through a freshly sorted copy. An id that is not found has no
    // neighbour.
    const QList<NoteScreenshot> sorted = sortedScreenshots();
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        if (sorted[i].id == screenshot.id)
            return i == 0 ? std::nullopt : std::optional(sorted[i - 1]);
    }
    return std::nullopt;
}

std::optional<NoteScreenshot> ScreenshotTimelineView::nextScreenshot(const NoteScreenshot &screenshot) const
{
    // The last screenshot in the order has no next one.
    const QList<NoteScreenshot> sorted = sortedScreenshots();
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        if (sorted[i].id == screenshot.id)
            return i + 1 >= sorted.size() ? std::nullopt : std::optional(sorted[i + 1]);
    }
    return std::nullopt;
}

void ScreenshotTimelineView::openPreview(const NoteScreenshot &screenshot)
{
    // One dialog is reused while it exists. It closes with WA_DeleteOnClose, which nulls the
    // QPointer, so the next click makes a new one.
    if (!m_preview) {
        m_preview = new ScreenshotPreviewView(m_desktop, window());
        m_preview->setAttribute(Qt::WA_DeleteOnClose);
        // A step button calls openPreview again, which moves the selection and shows the new
        // screenshot in the same dialog.
        connect(m_preview, &ScreenshotPreviewView::stepRequested, this, &ScreenshotTimelineView::openPreview);
        // Closing the dialog in any way clears the selection and the selected look on every tile.
        connect(m_preview, &QDialog::finished, this, [this] { select(std::nullopt); });
    }
    select(screenshot);
    m_preview->showScreenshot(screenshot, previousScreenshot(screenshot), nextScreenshot(screenshot));
    // open shows the dialog window-modal over the main window and returns at once.
    m_preview->open();
}

void ScreenshotTimelineView::select(const std::optional<NoteScreenshot> &screenshot)
{
    // An empty optional leaves no tile selected.
    m_selected = screenshot;
    for (ScreenshotThumbnailView *tile : std::as_const(m_tiles))
        tile->setSelected(screenshot && tile->screenshot().id == screenshot->id);
}
