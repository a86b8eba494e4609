/*
 * Shows a two-phase onboarding page for the speech model. While m_hasConfirmedModel is false it
 * shows three size cards and a "Use <size>" button; clicks only write the size to the profile.
 * Confirming starts one ModelPreparation coroutine, which awaits the transcriber loading that
 * size. Until the transcriber reports ready, the page shows a progress bar, byte counts, time left
 * and a percentage; once it is ready, a Continue button calls onContinue. Each transcriber signal
 * and the end of the coroutine call rebuild, which replaces the whole content widget with one
 * built from current state and passes keyboard focus to the matching new control. A failure is
 * kept in m_localError until retry clears it.
 */
#include "views/onboarding/OnboardingModelDownloadStep.h"

#include "model/UserProfile.h"
#include "services/speech/SpeechEngineError.h"
#include "services/speech/Transcriber.h"
#include "views/common/FocusHandOver.h"
#include "views/common/KeyboardFocusMark.h"
#include "views/common/ModelDownloadSize.h"
#include "views/common/SymbolIcon.h"
#include "views/common/ViewFont.h"
#include "views/onboarding/OnboardingBadge.h"
#include "views/onboarding/OnboardingCTAButton.h"
#include "views/onboarding/OnboardingLook.h"
#include "views/onboarding/OnboardingPageLayout.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <exception>

namespace {
constexpr int pageSpacing = 24;
constexpr int pagePadding = 60;
constexpr int textSpacing = 10;
constexpr int subtitleMaxWidth = 380;
constexpr int sectionSpacing = 8;
constexpr int cardWidth = 360;
constexpr int cardHeight = 56;
constexpr int cardPadding = 14;
constexpr qreal cardRadius = 10;
// The focus mark runs inside the outline.
constexpr qreal focusInset = 2;
// Also the fixed width of the text row under the bar, so the byte and percent labels line up with
// the bar's ends.
constexpr int progressWidth = 320;
constexpr int progressHeight = 6;
constexpr int errorMaxWidth = 360;
// Draw opacity of the disabled "Downloading…" button.
constexpr qreal waitingOpacity = 0.65;

// Fixed texts for one size card; the char16_t pointers let the table be constexpr, and each use
// converts them with QString::fromUtf16.
struct SizeText
{
    TranscriberModelSize size;
    const char16_t *name;
    const char16_t *caption;
    const char16_t *timeText;
};

constexpr SizeText sizeTexts[] = {
    {TranscriberModelSize::small, u"Small", u"Fastest", u"~10\u201320 min on typical Wi-Fi"},
    {TranscriberModelSize::medium, u"Medium", u"Balanced", u"~30\u201360 min on typical Wi-Fi"},
    {TranscriberModelSize::large, u"Large", u"Best quality", u"~1\u20132 hours on typical Wi-Fi"},
};

// Linear search of sizeTexts; a size missing from the table falls back to the first entry, so
// callers always get texts.
const SizeText &textsFor(TranscriberModelSize size)
{
    for (const SizeText &texts : sizeTexts)
        if (texts.size == size)
            return texts;
    return sizeTexts[0];
}

// The confirm button's title, e.g. medium gives "Use Medium"; followChosenSize and addActions both
// build it here so they agree.
QString useTitle(TranscriberModelSize size)
{
    return QStringLiteral("Use ") + QString::fromUtf16(textsFor(size).name);
}

// One model size to choose, drawn whole so the entire card is the hit area.
class ModelSizeCard : public QAbstractButton
{
public:
    // The fixed 360 by 56 size makes every card the same; text() holds the size name, drawn as the
    // bold first line.
    ModelSizeCard(const SizeText &texts, bool selected, QWidget *parent)
        : QAbstractButton(parent)
        , m_texts(texts)
        , m_selected(selected)
    {
        setText(QString::fromUtf16(texts.name));
        setFixedSize(cardWidth, cardHeight);
        setCursor(Qt::PointingHandCursor);
    }

    TranscriberModelSize size() const { return m_texts.size; }
    // Only restyles the card. The chosen size lives in the profile, and followChosenSize pushes it
    // here.
    void setSelected(bool selected)
    {
        m_selected = selected;
        update();
    }

protected:
    // A selected card gets an accent fill at 0.1 and outline at 0.35, otherwise an ink wash and
    // hairline; the half-pixel inset keeps the 1-pixel pen inside the widget.
    void paintEvent(QPaintEvent *) override
    {
        using namespace OnboardingLook;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(m_selected ? accent(0.1) : ink(0.06));
        painter.setPen(QPen(m_selected ? accent(0.35) : hairline(), 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cardRadius, cardRadius);

        const qreal markSide = SymbolIcon::pixelSizeForFont(16);
        // The mark sits cardPadding from the left edge, centred vertically.
        const QRectF mark(cardPadding, (height() - markSide) / 2, markSide, markSide);
        if (m_selected) {
            SymbolIcon::paint(painter, mark, QStringLiteral("checkmark.circle.fill"), int(markSide),
                              accent());
        } else {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(mutedText(), 1.5));
            painter.drawEllipse(mark.adjusted(1.5, 1.5, -1.5, -1.5));
        }
        // Both text pairs share the area from 12 right of the mark to cardPadding before the right
        // edge: name and caption on the left, download size and time on the right.
        const qreal left = mark.right() + 12;
        const qreal right = width() - cardPadding;
        drawPair(painter, QRectF(left, 0, right - left, height()), Qt::AlignLeft, text(),
                 ViewFont::font(13, ViewFont::Weight::bold), ink(), QString::fromUtf16(m_texts.caption),
                 ViewFont::font(11), secondaryText());
        QColor timeColor = mutedText();
        // The time line is the muted colour at 70% of its alpha, so an alpha of 0.4 becomes 0.28.
        timeColor.setAlphaF(timeColor.alphaF() * 0.7f);
        drawPair(painter, QRectF(left, 0, right - left, height()), Qt::AlignRight,
                 ModelDownloadSize::approximateText(m_texts.size),
                 ViewFont::font(11, ViewFont::Weight::semibold), mutedText(),
                 QString::fromUtf16(m_texts.timeText), ViewFont::font(10), timeColor);
        // Insetting by 2 and cutting the radius by the same amount keeps the mark's corners
        // concentric with the outline: 10 − 2 = 8.
        m_focusMark.paint(painter, QRectF(rect()).adjusted(focusInset, focusInset, -focusInset, -focusInset),
                          cardRadius - focusInset);
    }

private:
    // Centres the two lines as one block with a 2-pixel gap. For a 56-high area, a 16-high top and
    // a 13-high bottom, the block is 31 high and starts at 28 − 15.5 = 12.5.
    static void drawPair(QPainter &painter, const QRectF &area, Qt::Alignment alignment, const QString &top,
                         const QFont &topFont, const QColor &topColor, const QString &bottom,
                         const QFont &bottomFont, const QColor &bottomColor)
    {
        const qreal topHeight = QFontMetricsF(topFont).height();
        const qreal bottomHeight = QFontMetricsF(bottomFont).height();
        const qreal y = area.center().y() - (topHeight + 2 + bottomHeight) / 2;
        painter.setFont(topFont);
        painter.setPen(topColor);
        painter.drawText(QRectF(area.left(), y, area.width(), topHeight), alignment | Qt::AlignVCenter, top);
        painter.setFont(bottomFont);
        painter.setPen(bottomColor);
        painter.drawText(QRectF(area.left(), y + topHeight + 2, area.width(), bottomHeight),
                         alignment | Qt::AlignVCenter, bottom);
    }

    SizeText m_texts;
    bool m_selected;
    KeyboardFocusMark m_focusMark{this};
};

// A thin accent bar on a faint track.
class ProgressBar : public QWidget
{
public:
    // The fraction is fixed at construction and clamped to 0…1, so the fill never outruns the
    // track; rebuild makes a new bar for each change.
    ProgressBar(double fraction, QWidget *parent)
        : QWidget(parent)
        , m_fraction(std::clamp(fraction, 0.0, 1.0))
    {
        setFixedSize(progressWidth, progressHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Half the height rounds the ends: 6 gives 3. The fill spans width × fraction, e.g. 320 ×
        // 0.25 = 80 pixels.
        const qreal radius = height() / 2.0;
        painter.setBrush(OnboardingLook::ink(0.1));
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
        painter.setBrush(OnboardingLook::accent());
        painter.drawRoundedRect(QRectF(0, 0, width() * m_fraction, height()), radius, radius);
    }

private:
    double m_fraction;
};

// The description without its own closing full stop: the message adds one.
QString describe(const std::exception &error)
{
    // Trims, then drops one trailing stop, so "Timed out. " becomes "Timed out" and the message
    // gets exactly one.
    QString text = QString::fromUtf8(error.what()).trimmed();
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}
} // namespace

// The one preparation attempt; the page may be gone when it ends, the transcriber keeps the model.
struct ModelPreparation
{
    // Takes the page as a QPointer, which turns null if the page is deleted while the load is
    // awaited. A load that succeeds leaves failure empty, so any earlier error is cleared on the
    // page.
    static QCoro::Task<> run(QPointer<OnboardingModelDownloadStep> page, Transcriber *transcriber,
                             TranscriberModelSize size)
    {
        std::optional<QString> failure;
        try {
            QCoro::Task<> loading = transcriber->ensureModelLoaded(size);
            co_await loading;
        } catch (const std::exception &error) {
            // Engine advice, when there is some, takes the place of the generic internet hint.
            const auto *engineError = dynamic_cast<const SpeechEngineError *>(&error);
            const QString advice = engineError ? engineError->advice() : QString();
            failure = QStringLiteral("Download failed: ") + describe(error) +
                (advice.isEmpty() ? QStringLiteral(". Check your internet and try again.")
                                  : QStringLiteral(". ") + advice);
        }
        // The page was deleted during the load, so there is nothing to report to.
        if (!page)
            co_return;
        page->m_localError = failure;
        // Clearing m_preparing lets startPreparing run again on retry; rebuild then shows the
        // ready page or the error with Try Again.
        page->m_preparing = false;
        page->rebuild();
    }
};

OnboardingModelDownloadStep::OnboardingModelDownloadStep(Transcriber &transcriber, UserProfile &profile,
                                                         std::function<void()> onContinue, QWidget *parent)
    : QWidget(parent)
    , m_transcriber(transcriber)
    , m_profile(profile)
    , m_onContinue(std::move(onContinue))
{
    setObjectName(QStringLiteral("OnboardingModelDownloadStep"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Every transcriber change leads to a full rebuild, since title, badge, progress and button
    // all derive from its state.
    connect(&transcriber, &Transcriber::statusChanged, this, &OnboardingModelDownloadStep::rebuild);
    connect(&transcriber, &Transcriber::isDownloadingChanged, this, [this]() {
        // Starting or stopping a download resets the estimate's samples, passing the new
        // downloading state.
        m_estimate.resetSamples(m_transcriber.isDownloading());
        rebuild();
    });
    connect(&transcriber, &Transcriber::downloadFractionChanged, this, [this]() {
        // Each fraction is recorded with a UTC time, and remainingTimeText later asks m_estimate
        // for its estimate from these samples.
        m_estimate.recordSample(m_transcriber.downloadFraction(), QDateTime::currentDateTimeUtc());
        rebuild();
    });
    // The counts are published after the fraction: the byte text follows them too.
    connect(&transcriber, &Transcriber::downloadedBytesChanged, this, &OnboardingModelDownloadStep::rebuild);
    connect(&transcriber, &Transcriber::totalBytesChanged, this, &OnboardingModelDownloadStep::rebuild);
    // A change to the profile's model goes through followChosenSize, which avoids a rebuild while
    // the user is choosing.
    connect(&profile, &UserProfile::transcriptionModelChanged, this,
            &OnboardingModelDownloadStep::followChosenSize);
    // Builds the first content before any signal arrives.
    rebuild();
}

bool OnboardingModelDownloadStep::isReady() const
{
    // Looks only at the status kind, not at which size is loaded; startPreparing compares the size
    // separately.
    return m_transcriber.status().is(Transcriber::Status::Kind::ready);
}

QString OnboardingModelDownloadStep::titleText() const
{
    // Three titles: choosing, ready, or preparing.
    if (!m_hasConfirmedModel)
        return QStringLiteral("Choose speech model");
    return isReady() ? QStringLiteral("Ready to record!") : QStringLiteral("Preparing speech model");
}

QString OnboardingModelDownloadStep::byteProgressText() const
{
    // Passes the profile's chosen size with the transcriber's fraction and byte counts; the
    // formatting is done by ModelDownloadEstimate.
    return ModelDownloadEstimate::byteProgressText(
        m_profile.transcriptionModel(), m_transcriber.downloadFraction(), m_transcriber.downloadedBytes(),
        m_transcriber.totalBytes());
}

std::optional<QString> OnboardingModelDownloadStep::remainingTimeText() const
{
    return m_estimate.remainingTimeText(m_transcriber.downloadFraction());
}

void OnboardingModelDownloadStep::chooseSize(TranscriberModelSize size)
{
    // Writes only to the profile; the cards and button follow through transcriptionModelChanged.
    m_profile.setTranscriptionModel(size);
}

void OnboardingModelDownloadStep::confirmModel()
{
    // The flag is set before preparing and rebuilding so the new content shows the preparing
    // phase, or the ready page if the transcriber already has this size.
    m_hasConfirmedModel = true;
    startPreparing();
    rebuild();
}

void OnboardingModelDownloadStep::retry()
{
    // Clearing the error first makes the rebuilt page show the disabled "Downloading…" button
    // rather than Try Again.
    m_localError.reset();
    startPreparing();
    rebuild();
}

void OnboardingModelDownloadStep::startPreparing()
{
    // Only one attempt runs at a time; a second confirm or retry while loading does nothing.
    if (m_preparing)
        return;
    const TranscriberModelSize size = m_profile.transcriptionModel();
    // Already ready with the chosen size: nothing to load. Ready with another size still starts a
    // load.
    if (isReady() && m_transcriber.currentModel() == size)
        return;
    // The returned task is discarded, and the coroutine reports back only through the page
    // pointer.
    m_preparing = true;
    (void)ModelPreparation::run(QPointer<OnboardingModelDownloadStep>(this), &m_transcriber, size);
}

void OnboardingModelDownloadStep::followChosenSize()
{
    // While the user chooses, the cards and the button change in place: rebuilt, the card that
    // Space chose would go, and the focus and its mark with it.
    if (m_hasConfirmedModel) {
        // Once confirmed, the title and byte text depend on the profile's size, so a change from
        // elsewhere rebuilds.
        rebuild();
        return;
    }
    const TranscriberModelSize chosen = m_profile.transcriptionModel();
    // m_cards holds only ModelSizeCards from addCards, which makes the static_cast valid; each
    // card is selected exactly when its size matches.
    for (QAbstractButton *button : std::as_const(m_cards)) {
        auto *card = static_cast<ModelSizeCard *>(button);
        card->setSelected(card->size() == chosen);
    }
    // m_action is the "Use" button in this phase, e.g. choosing large retitles it "Use Large".
    m_action->setText(useTitle(chosen));
}

void OnboardingModelDownloadStep::rebuild()
{
    // Space on "Use " or "Try Again" rebuilds the page: the control in the pressed one's place
    // takes the focus.
    const FocusHandOver focus(m_content);
    // Index of the focused card in the old list, or −1 when focus was not on a card; the new card
    // at that index inherits it.
    const qsizetype focusedCard = m_cards.indexOf(focus.from());
    // Called from a button of the old content too: that content goes once its signal is done.
    if (m_content) {
        // Hiding at once keeps the old content from sharing the layout with the new one until its
        // deferred deletion.
        m_content->hide();
        m_content->deleteLater();
    }
    // The old badge is still alive, since deleteLater defers deletion, so the new badge can read
    // its look.
    const OnboardingBadge *shownBadge = m_badge;
    // The old card pointers are dropped before new ones are added, so indices refer to the new
    // cards only.
    m_cards.clear();
    m_content = new QWidget(this);
    layout()->addWidget(m_content);
    auto *page = OnboardingPageLayout::page(m_content, pageSpacing, pagePadding);

    const bool ready = isReady();
    // ready is captured by value, so a badge keeps the colours it was built with until the next
    // rebuild.
    m_badge = new OnboardingBadge(
        ready ? QStringLiteral("checkmark.seal.fill") : QStringLiteral("arrow.down.circle.fill"), 44,
        []() { return OnboardingLook::accent(0.12); },
        [ready]() { return ready ? OnboardingLook::accent() : OnboardingLook::ink(0.75); }, m_content);
    // Turning ready, or no longer ready, the badge springs from the look it had.
    if (shownBadge)
        m_badge->springFrom(*shownBadge);
    page->addWidget(m_badge, 0, Qt::AlignHCenter);
    QString subtitle;
    if (!m_hasConfirmedModel)
        subtitle =
            QStringLiteral("Pick the local transcription model Vellicot should use. Smaller is faster; "
                           "larger is more accurate but heavier.");
    else if (ready)
        subtitle =
            QStringLiteral("All set. Vellicot runs entirely on your computer \u2014 your voice never leaves "
                           "the device.");
    else
        subtitle =
            QStringLiteral("Vellicot runs locally on your computer. We need to prepare the speech model "
                           "once, then everything works offline.");
    page->addLayout(
        OnboardingPageLayout::textBlock(m_content, textSpacing, titleText(), subtitle, subtitleMaxWidth));

    // Cards only while choosing, progress only while confirmed and not ready; the ready page has
    // neither.
    if (!m_hasConfirmedModel)
        addCards(page);
    else if (!ready)
        addProgress(page);
    // The error shows in any phase where one is set, between the progress and the actions.
    if (m_localError) {
        auto *error = new OnboardingLabel(*m_localError, ViewFont::font(12, ViewFont::Weight::semibold),
                                          &OnboardingLook::errorText, m_content);
        error->setObjectName(QStringLiteral("error"));
        error->setWrapped(errorMaxWidth, 0);
        page->addWidget(error, 0, Qt::AlignHCenter);
    }
    addActions(page);
    m_content->show();
    // Called after show, when the new controls can take focus.
    handFocusOn(focus, focusedCard);
}

void OnboardingModelDownloadStep::handFocusOn(const FocusHandOver &focus, qsizetype card)
{
    // While the model is prepared the page shows no control that can take the focus: it waits
    // for the one that comes ("Continue →", "Try Again"), unless the user has put it elsewhere.
    const bool waited = m_focusWaiting && !window()->focusWidget();
    m_focusWaiting = false;
    // Focus was neither in the old content nor pending, so it stays wherever the user put it.
    if (!focus.held() && !waited)
        return;
    // The card at the old index when there is one, otherwise the action button.
    QWidget *heir = card >= 0 && card < m_cards.size() ? m_cards.at(card) : m_action;
    // The disabled "Downloading…" button cannot take focus, so the hand-over is deferred to a
    // later rebuild.
    if (!heir->isEnabled()) {
        m_focusWaiting = true;
        return;
    }
    FocusHandOver::give(heir);
}

void OnboardingModelDownloadStep::addCards(QVBoxLayout *page)
{
    // One card per sizeTexts entry, in table order; the card matching the profile's size starts
    // selected.
    auto *cards = OnboardingPageLayout::stack(sectionSpacing);
    for (const SizeText &texts : sizeTexts) {
        auto *card = new ModelSizeCard(texts, texts.size == m_profile.transcriptionModel(), m_content);
        const TranscriberModelSize size = texts.size;
        // A click only chooses the size; confirming is the action button's job.
        connect(card, &QAbstractButton::clicked, this, [this, size]() { chooseSize(size); });
        m_cards.append(card);
        cards->addWidget(card, 0, Qt::AlignHCenter);
    }
    page->addLayout(cards);
}

void OnboardingModelDownloadStep::addProgress(QVBoxLayout *page)
{
    // The bar above a row the same width: bytes on the left, then a stretch, an optional time
    // left, and the percentage on the right.
    auto *section = OnboardingPageLayout::stack(sectionSpacing);
    // The same fraction feeds the bar and the percentage, so both show one value.
    const double fraction = m_transcriber.downloadFraction();
    section->addWidget(new ProgressBar(fraction, m_content), 0, Qt::AlignHCenter);
    auto *rowHolder = new QWidget(m_content);
    rowHolder->setFixedWidth(progressWidth);
    auto *row = new QHBoxLayout(rowHolder);
    row->setContentsMargins(0, 0, 0, 0);
    const QFont figures = ViewFont::monospaced(11);
    // The labels are children of rowHolder, which the section layout places.
    auto addText = [&](const QString &text, const QFont &font, OnboardingLabel::ColorFunction color,
                       const QString &name) {
        auto *label = new OnboardingLabel(text, font, color, rowHolder);
        label->setObjectName(name);
        row->addWidget(label);
    };
    addText(byteProgressText(), figures, &OnboardingLook::secondaryText, QStringLiteral("bytes"));
    row->addStretch(1);
    // When the estimate gives no value, the time label is left out and the stretch takes its
    // space.
    if (const auto left = remainingTimeText())
        addText(*left, figures, &OnboardingLook::secondaryText, QStringLiteral("timeLeft"));
    addText(
        ModelDownloadEstimate::percentText(fraction), ViewFont::monospaced(11, ViewFont::Weight::semibold),
        []() { return OnboardingLook::accent(); }, QStringLiteral("percent"));
    section->addWidget(rowHolder, 0, Qt::AlignHCenter);
    page->addLayout(section);
}

// Four button states: "Use <size>" while choosing, Continue when ready, Try Again after a failure,
// otherwise a disabled "Downloading…". Only the ready page has no hint.
void OnboardingModelDownloadStep::addActions(QVBoxLayout *page)
{
    auto *actions = OnboardingPageLayout::stack(10);
    QString hint;
    if (!m_hasConfirmedModel) {
        m_action = new OnboardingCTAButton(useTitle(m_profile.transcriptionModel()), m_content);
        connect(m_action, &OnboardingCTAButton::clicked, this, &OnboardingModelDownloadStep::confirmModel);
        hint = QStringLiteral("You can change this later in Settings.");
    } else if (isReady()) {
        m_action = new OnboardingCTAButton(QStringLiteral("Continue \u2192"), m_content);
        // Calls the stored m_onContinue at click time.
        connect(m_action, &OnboardingCTAButton::clicked, this, [this]() { m_onContinue(); });
    } else {
        hint = QStringLiteral("First-time download or local model load. Stays cached for future launches.");
        if (m_localError) {
            m_action = new OnboardingCTAButton(QStringLiteral("Try Again"), m_content);
            connect(m_action, &OnboardingCTAButton::clicked, this, &OnboardingModelDownloadStep::retry);
        } else {
            m_action = new OnboardingCTAButton(QStringLiteral("Downloading\u2026"), m_content);
            m_action->setEnabled(false);
            m_action->setDrawOpacity(waitingOpacity);
        }
    }
    actions->addWidget(m_action, 0, Qt::AlignHCenter);
    if (!hint.isEmpty()) {
        auto *hintLabel =
            new OnboardingLabel(hint, ViewFont::font(11), &OnboardingLook::mutedText, m_content);
        hintLabel->setObjectName(QStringLiteral("hint"));
        actions->addWidget(hintLabel, 0, Qt::AlignHCenter);
    }
    page->addLayout(actions);
}
