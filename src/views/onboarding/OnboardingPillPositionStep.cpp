/*
 * Builds the page for choosing where the pill sits. It has a placement preview, two option cards
 * and a Continue button. A card click only writes the mode to the profile. One follow lambda, run
 * at construction and on every pillPositionModeChanged, reads the profile back to select the
 * matching card and set the preview, whoever made the change. The cards keep selection state of
 * their own rather than QAbstractButton's checked state, and repaint on appearance changes because
 * they resolve colours while painting.
 */
#include "views/onboarding/OnboardingPillPositionStep.h"

#include "app/Appearance.h"
#include "model/UserProfile.h"
#include "views/common/KeyboardFocusMark.h"
#include "views/common/SymbolIcon.h"
#include "views/common/ViewFont.h"
#include "views/common/WholeTextWidth.h"
#include "views/onboarding/OnboardingCTAButton.h"
#include "views/onboarding/OnboardingLook.h"
#include "views/onboarding/OnboardingPageLayout.h"
#include "views/onboarding/OnboardingPlacementPreview.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int pageSpacing = 30;
constexpr int pagePadding = 40;
constexpr int textSpacing = 10;
constexpr int cardsSpacing = 12;
constexpr int cardsMaxWidth = 560;
constexpr int cardPadding = 14;
// The tile's 34 plus padding above and below: 62.
constexpr int cardHeight = 34 + 2 * cardPadding;
constexpr int tileSide = 34;
constexpr qreal tileRadius = 9;
constexpr qreal cardRadius = 12;
constexpr int cardSpacing = 12;
// The focus mark runs inside the outline.
constexpr qreal focusInset = 2;

// One choice: icon tile, title and subtitle, and the selection mark, all drawn.
class OptionCard : public QAbstractButton
{
public:
    OptionCard(const QString &symbol, const QString &title, const QString &subtitle, QWidget *parent)
        : QAbstractButton(parent)
        , m_symbol(symbol)
        , m_subtitle(subtitle)
    {
        setText(title);
        // Selection comes from the profile through setSelected, not from toggling on click.
        setCheckable(false);
        setFixedHeight(cardHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
        // Colours are read at paint time, so repainting on an appearance change is enough to
        // follow it.
        connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    }

    void setSelected(bool selected)
    {
        m_selected = selected;
        update();
    }
    bool isSelected() const { return m_selected; }
    QString subtitle() const { return m_subtitle; }

    // The width is only a hint; the expanding policy lets both cards share the fixed holder width.
    QSize sizeHint() const override { return {240, cardHeight}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        using namespace OnboardingLook;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset keeps the 1-pixel outline inside the widget.
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setBrush(m_selected ? accent(0.1) : ink(0.06));
        painter.setPen(QPen(m_selected ? accent(0.36) : hairline(), 1));
        painter.drawRoundedRect(frame, cardRadius, cardRadius);

        const QRectF tile(cardPadding, (height() - tileSide) / 2.0, tileSide, tileSide);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_selected ? accent(0.12) : ink(0.06));
        painter.drawRoundedRect(tile, tileRadius, tileRadius);
        SymbolIcon::paint(painter, tile, m_symbol, SymbolIcon::pixelSizeForFont(17),
                          m_selected ? accent() : ink(0.75));

        const qreal markSide = SymbolIcon::pixelSizeForFont(15);
        // The mark is right-aligned at cardPadding from the edge and centred vertically.
        const QRectF mark(width() - cardPadding - markSide, (height() - markSide) / 2.0, markSide, markSide);
        if (m_selected) {
            SymbolIcon::paint(painter, mark, QStringLiteral("checkmark.circle.fill"), int(markSide),
                              accent());
        } else {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(ink(0.4, 0.28), 1.5));
            painter.drawEllipse(mark.adjusted(1.5, 1.5, -1.5, -1.5));
        }

        const qreal textLeft = tile.right() + cardSpacing;
        // The text column runs from 12 past the tile to 12 before the mark: the tile ends at 14 +
        // 34 = 48, so the text starts at 60. Its height is the tile's, so the text block centres
        // on the tile.
        const QRectF texts(textLeft, cardPadding, mark.left() - cardSpacing - textLeft, tileSide);
        const QFont titleFont = ViewFont::font(13, ViewFont::Weight::bold);
        const QFont subtitleFont = ViewFont::font(11, ViewFont::Weight::medium);
        const qreal titleHeight = QFontMetricsF(titleFont).height();
        const qreal subtitleHeight = QFontMetricsF(subtitleFont).height();
        // Title and subtitle are centred as one block with a 3-pixel gap; both are elided to the
        // column width, so long texts never run under the mark.
        const qreal top = texts.center().y() - (titleHeight + 3 + subtitleHeight) / 2;
        painter.setFont(titleFont);
        painter.setPen(ink());
        painter.drawText(QRectF(texts.left(), top, texts.width(), titleHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, elidedToWidth(titleFont, text(), texts.width()));
        painter.setFont(subtitleFont);
        painter.setPen(secondaryText());
        painter.drawText(QRectF(texts.left(), top + titleHeight + 3, texts.width(), subtitleHeight),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         elidedToWidth(subtitleFont, m_subtitle, texts.width()));
        // Inset by 2 with the radius cut by 2, 12 − 2 = 10, so the focus mark stays concentric
        // with the outline.
        m_focusMark.paint(painter, QRectF(rect()).adjusted(focusInset, focusInset, -focusInset, -focusInset),
                          cardRadius - focusInset);
    }

private:
    QString m_symbol;
    QString m_subtitle;
    bool m_selected = false;
    KeyboardFocusMark m_focusMark{this};
};
} // namespace

OnboardingPillPositionStep::OnboardingPillPositionStep(UserProfile &profile, bool hasCameraHousing,
                                                       std::function<void()> onContinue, QWidget *parent)
    : QWidget(parent)
    , m_profile(profile)
{
    setObjectName(QStringLiteral("OnboardingPillPositionStep"));
    auto *page = OnboardingPageLayout::page(this, pageSpacing, pagePadding);
    m_preview = new OnboardingPlacementPreview(profile.pillPositionMode(), hasCameraHousing, this);
    page->addWidget(m_preview, 0, Qt::AlignHCenter);
    page->addLayout(OnboardingPageLayout::textBlock(
        this, textSpacing, QStringLiteral("Choose where Vellicot appears"),
        QStringLiteral("Pick the placement that feels natural. You can change this later in Settings."),
        cardsMaxWidth));

    auto *cardsHolder = new QWidget(this);
    cardsHolder->setMaximumWidth(cardsMaxWidth);
    // Equal minimum and maximum fix the holder at 560, so each card gets (560 − 12) / 2 = 274.
    cardsHolder->setMinimumWidth(cardsMaxWidth);
    auto *cards = new QHBoxLayout(cardsHolder);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(cardsSpacing);
    m_freeCard = makeCard(PillPositionMode::free, QStringLiteral("cursorarrow.motionlines"),
                          QStringLiteral("Follow your cursor"), QStringLiteral("Drag it anywhere"));
    m_notchCard =
        makeCard(PillPositionMode::notch, QStringLiteral("macwindow"), QStringLiteral("Stay at the top"),
                 hasCameraHousing ? QStringLiteral("Aligned with the notch")
                                  : QStringLiteral("Centered under the menu bar"));
    cards->addWidget(m_freeCard);
    cards->addWidget(m_notchCard);
    page->addWidget(cardsHolder, 0, Qt::AlignHCenter);

    m_continue = new OnboardingCTAButton(QStringLiteral("Continue"), this);
    connect(m_continue, &OnboardingCTAButton::clicked, this,
            [onContinue = std::move(onContinue)]() { onContinue(); });
    page->addWidget(m_continue, 0, Qt::AlignHCenter);

    // Selects exactly the card matching the stored mode and moves the preview to it.
    auto follow = [this]() {
        const PillPositionMode mode = m_profile.pillPositionMode();
        static_cast<OptionCard *>(m_freeCard)->setSelected(mode == PillPositionMode::free);
        static_cast<OptionCard *>(m_notchCard)->setSelected(mode == PillPositionMode::notch);
        m_preview->setMode(mode);
    };
    // Applies the stored mode before any change arrives.
    follow();
    // Any writer of the setting (this page, the settings, another window) moves the preview.
    connect(&profile, &UserProfile::pillPositionModeChanged, this, follow);
}

QAbstractButton *OnboardingPillPositionStep::card(PillPositionMode mode) const
{
    // Any mode other than free gives the notch card.
    return mode == PillPositionMode::free ? m_freeCard : m_notchCard;
}

QAbstractButton *OnboardingPillPositionStep::makeCard(PillPositionMode mode, const QString &symbol,
                                                      const QString &title, const QString &subtitle)
{
    auto *card = new OptionCard(symbol, title, subtitle, this);
    // The card is drawn without child labels, so its title and subtitle are also set as its
    // accessible name and description.
    card->setAccessibleName(title);
    card->setAccessibleDescription(subtitle);
    // Assigned even when already chosen: the setter stores and publishes every time.
    connect(card, &QAbstractButton::clicked, this, [this, mode]() { m_profile.setPillPositionMode(mode); });
    return card;
}
