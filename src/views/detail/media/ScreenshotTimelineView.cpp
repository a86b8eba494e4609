#include "views/detail/media/ScreenshotTimelineView.h"

#include "services/text/NoteMerger.h"
#include "views/common/CardFrame.h"
#include "views/common/KitLabel.h"
#include "views/common/PaintedButton.h"
#include "views/common/SymbolView.h"
#include "views/common/ViewColors.h"
#include "views/common/ViewFont.h"
#include "views/detail/media/ScreenshotPreviewView.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int kCardPadding = 12;
constexpr int kTileSpacing = 12;
} // namespace

ScreenshotTimelineView::ScreenshotTimelineView(const QList<NoteScreenshot> &screenshots,
                                               ScreenshotDesktop desktop, QWidget *parent)
    : QWidget(parent)
    , m_screenshots(screenshots)
    , m_desktop(desktop)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_screenshots.isEmpty()) {
        auto *none = new KitLabel(QStringLiteral("No screenshots captured during this recording"),
                                  ViewFont::font(12, ViewFont::Weight::medium), ViewColors::mutedText, this);
        none->setContentsMargins(0, 4, 0, 4);
        layout->addWidget(none);
        return;
    }

    auto *card = new CardFrame(this);
    card->setFill(ViewColors::columnBackground);
    card->setOutline(ViewColors::divider, 0.8);
    card->setCornerRadius(8);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    cardLayout->setSpacing(10);
    cardLayout->addWidget(makeHeader());
    cardLayout->addWidget(makeStrip());
    layout->addWidget(card);
}

ScreenshotTimelineView::~ScreenshotTimelineView()
{
    delete m_preview;
}

QWidget *ScreenshotTimelineView::makeHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(
        new SymbolView(QStringLiteral("timeline.selection"), 12, ViewColors::brandOrange, 0, header));
    row->addWidget(new KitLabel(QStringLiteral("Screenshots"),
                                ViewFont::caption(11, ViewFont::Weight::bold, 1.1), ViewColors::mutedText,
                                header));
    auto *count = new PaintedButton(QString::number(m_screenshots.size()), header);
    count->setTextFont(ViewFont::monospaced(11, ViewFont::Weight::bold));
    count->setContentColor(ViewColors::brandOrange);
    count->setFill(ViewColors::selectedFill);
    count->setShape(PaintedButton::Shape::roundedRect, 5);
    count->setPadding(QMargins(6, 2, 6, 2));
    count->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(count);
    row->addStretch();
    return header;
}

QWidget *ScreenshotTimelineView::makeStrip()
{
    auto *strip = new QWidget;
    strip->setAttribute(Qt::WA_TranslucentBackground);
    auto *row = new QHBoxLayout(strip);
    // Each tile carries a margin for its shadow, which already makes part of the gap.
    const int margin = ScreenshotThumbnailView::kShadowMargin;
    row->setContentsMargins(2 - margin, 8 - margin, 2 - margin, 8 - margin);
    row->setSpacing(kTileSpacing - 2 * margin);
    for (const NoteScreenshot &screenshot : sortedScreenshots()) {
        auto *tile = new ScreenshotThumbnailView(screenshot, m_desktop, strip);
        connect(tile, &QAbstractButton::clicked, this, [this, screenshot] { openPreview(screenshot); });
        m_tiles.append(tile);
        row->addWidget(tile);
    }
    row->addStretch();

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(strip);
    // The scroll area paints its widget's background by default; the card shows through here.
    strip->setAutoFillBackground(false);
    scroll->setFixedHeight(strip->sizeHint().height());
    return scroll;
}

QList<NoteScreenshot> ScreenshotTimelineView::sortedScreenshots() const
{
    QList<NoteScreenshot> sorted = m_screenshots;
    sortScreenshotsByTime(sorted);
    return sorted;
}

std::optional<NoteScreenshot>
ScreenshotTimelineView::previousScreenshot(const NoteScreenshot &screenshot) const
{
    const QList<NoteScreenshot> sorted = sortedScreenshots();
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        if (sorted[i].id == screenshot.id)
            return i == 0 ? std::nullopt : std::optional(sorted[i - 1]);
    }
    return std::nullopt;
}

std::optional<NoteScreenshot> ScreenshotTimelineView::nextScreenshot(const NoteScreenshot &screenshot) const
{
    const QList<NoteScreenshot> sorted = sortedScreenshots();
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        if (sorted[i].id == screenshot.id)
            return i + 1 >= sorted.size() ? std::nullopt : std::optional(sorted[i + 1]);
    }
    return std::nullopt;
}

void ScreenshotTimelineView::openPreview(const NoteScreenshot &screenshot)
{
    if (!m_preview) {
        m_preview = new ScreenshotPreviewView(m_desktop, window());
        m_preview->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_preview, &ScreenshotPreviewView::stepRequested, this, &ScreenshotTimelineView::openPreview);
        connect(m_preview, &QDialog::finished, this, [this] { select(std::nullopt); });
    }
    select(screenshot);
    m_preview->showScreenshot(screenshot, previousScreenshot(screenshot), nextScreenshot(screenshot));
    m_preview->open();
}

void ScreenshotTimelineView::select(const std::optional<NoteScreenshot> &screenshot)
{
    m_selected = screenshot;
    for (ScreenshotThumbnailView *tile : std::as_const(m_tiles))
        tile->setSelected(screenshot && tile->screenshot().id == screenshot->id);
}
