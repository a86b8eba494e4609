/*
 * Builds the accessibility permission page and rebuilds its whole content whenever its form
 * changes. The form comes from two flags: the permission passed in by the flow, and whether
 * "Enable Access" was pressed on this page. Each rebuild replaces the content widget and lets the
 * new badge spring from the old one. It adds the numbered instructions card only in the guiding
 * form. The buttons call back through the Actions given at construction.
 */
#include "views/onboarding/OnboardingAccessibilityStep.h"

#include "views/common/CardFrame.h"
#include "views/common/ColorPair.h"
#include "views/common/FocusHandOver.h"
#include "views/common/ViewFont.h"
#include "views/onboarding/OnboardingBadge.h"
#include "views/onboarding/OnboardingCTAButton.h"
#include "views/onboarding/OnboardingLinkButton.h"
#include "views/onboarding/OnboardingLook.h"
#include "views/onboarding/OnboardingPageLayout.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <memory>

namespace {
constexpr int pageSpacing = 28;
constexpr int pagePadding = 60;
constexpr int textSpacing = 10;
constexpr int buttonSpacing = 12;
constexpr int textMaxWidth = 420;
constexpr int cardSpacing = 10;
constexpr int cardPadding = 14;
constexpr int cardRadius = 12;
constexpr int numberSide = 18;
constexpr qreal numberFillOpacity = 0.15;
// The width left for a step's text in a card row: 420 - 2 * 14 - 18 - 10 = 364.
constexpr int stepTextWidth = textMaxWidth - 2 * cardPadding - numberSide - cardSpacing;

// The number of one instruction on an accent disc.
class NumberBadge : public QWidget
{
public:
    NumberBadge(const QString &number, QWidget *parent)
        : QWidget(parent)
        , m_number(number)
    {
        // Fixed square, so the disc drawn over the whole rect is a circle.
        setFixedSize(numberSide, numberSide);
        setFont(ViewFont::font(11, ViewFont::Weight::heavy));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The disc is the accent at 15% opacity, with the number in full accent centred on it.
        painter.setBrush(OnboardingLook::accent(numberFillOpacity));
        painter.drawEllipse(QRectF(rect()));
        painter.setPen(OnboardingLook::accent());
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, m_number);
    }

private:
    QString m_number;
};

// The card's outline and fill follow the appearance.
class InstructionsCard : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the 1-pixel outline on pixel centres inside the rect, so its
        // edges are not clipped.
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setBrush(OnboardingLook::wash());
        painter.setPen(QPen(OnboardingLook::hairline(), 1));
        painter.drawRoundedRect(frame, cardRadius, cardRadius);
    }
};
} // namespace

OnboardingAccessibilityStep::OnboardingAccessibilityStep(bool granted, Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
    , m_granted(granted)
{
    setObjectName(QStringLiteral("OnboardingAccessibilityStep"));
    auto *outer = new QVBoxLayout(this);
    // No margins; rebuild adds each new content widget to this layout.
    outer->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void OnboardingAccessibilityStep::setGranted(bool granted)
{
    // An unchanged permission leaves the page and its focus alone, though the flow passes it after
    // every refresh.
    if (granted == m_granted)
        return;
    m_granted = granted;
    rebuild();
}

OnboardingAccessibilityStep::Form OnboardingAccessibilityStep::form() const
{
    // A granted permission wins over the pressed button; guiding needs both "not granted" and
    // "settings opened".
    if (m_granted)
        return Form::granted;
    return m_didOpenSettings ? Form::guiding : Form::asking;
}

void OnboardingAccessibilityStep::enableAccess()
{
    // The flag is set before the rebuild so form() already answers guiding, which drops the
    // "Enable Access" button; only then is the settings callback run.
    m_didOpenSettings = true;
    rebuild();
    if (m_actions.onOpenSettings)
        m_actions.onOpenSettings();
}

void OnboardingAccessibilityStep::rebuild()
{
    // Space on "Enable Access" rebuilds the page, and so does the permission given meanwhile:
    // the page's button takes the focus from the one that went.
    const FocusHandOver focus(m_content);
    // The old content stays until the new badge has taken its look to spring from.
    const std::unique_ptr<QWidget> shown(m_content);
    // The old badge lives inside the old content, which `shown` keeps alive until this method
    // returns.
    OnboardingBadge *shownBadge = m_badge;
    // Cleared so the accessors return null for controls the new form lacks.
    m_card = nullptr;
    m_action = nullptr;
    m_skip = nullptr;
    // The new content is built and added while the old one still exists; the old one is deleted
    // only when `shown` goes out of scope at the end.
    m_content = new QWidget(this);
    layout()->addWidget(m_content);

    auto *page = OnboardingPageLayout::page(m_content, pageSpacing, pagePadding);
    m_badge = OnboardingPageLayout::permissionBadge(m_granted ? QStringLiteral("checkmark.seal.fill")
                                                              : QStringLiteral("cursorarrow.click.2"),
                                                    m_granted, m_content);
    // On the first build there is no earlier badge, so no spring.
    if (shownBadge)
        m_badge->springFrom(*shownBadge);
    page->addWidget(m_badge, 0, Qt::AlignHCenter);
    const QString explanation = m_granted
        ? QStringLiteral("Access granted \u2014 Vellicot can now paste straight where you're typing.")
        : QStringLiteral("Lets Vellicot paste transcribed text directly into whichever app you're using.");
    page->addLayout(OnboardingPageLayout::textBlock(
        m_content, textSpacing, QStringLiteral("Auto-paste at Cursor"), explanation, textMaxWidth));

    const Form current = form();
    // Only the guiding form shows the card.
    if (current == Form::guiding) {
        m_card = makeInstructionsCard();
        page->addWidget(m_card, 0, Qt::AlignHCenter);
    }

    auto *buttons = OnboardingPageLayout::stack(buttonSpacing);
    switch (current) {
    case Form::granted:
        m_action = new OnboardingCTAButton(QStringLiteral("Continue"), m_content);
        connect(m_action, &OnboardingCTAButton::clicked, this, [this]() { m_actions.onContinue(); });
        break;
    case Form::asking:
        m_action = new OnboardingCTAButton(QStringLiteral("Enable Access"), m_content);
        connect(m_action, &OnboardingCTAButton::clicked, this, &OnboardingAccessibilityStep::enableAccess,
                Qt::QueuedConnection); // the button is deleted by the rebuild it starts
        break;
    case Form::guiding:
        // Guiding has no action button; only the skip link follows the card.
        break;
    }
    if (m_action)
        buttons->addWidget(m_action, 0, Qt::AlignHCenter);
    // "Skip for now" appears in the asking and guiding forms.
    if (current != Form::granted) {
        m_skip = new OnboardingLinkButton(QStringLiteral("Skip for now"), m_content);
        connect(m_skip, &OnboardingLinkButton::clicked, this, [this]() { m_actions.onSkip(); });
        buttons->addWidget(m_skip, 0, Qt::AlignHCenter);
    }
    page->addLayout(buttons);
    // A child added to a widget that is already visible stays hidden until shown.
    m_content->show();
    // Focus goes to the action button, or to the skip link in the guiding form.
    focus.to(m_action ? static_cast<QWidget *>(m_action) : m_skip);
}

QWidget *OnboardingAccessibilityStep::makeInstructionsCard()
{
    auto *card = new InstructionsCard(m_content);
    card->setObjectName(QStringLiteral("instructionsCard"));
    card->setMaximumWidth(textMaxWidth);
    // Fixed at 420 so that each 364-wide step label, with padding, badge and gap, fills one row
    // exactly.
    card->setFixedWidth(textMaxWidth);
    auto *column = new QVBoxLayout(card);
    column->setSpacing(cardSpacing);
    column->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    auto *header =
        new OnboardingLabel(QStringLiteral("If auto-paste stays off:"),
                            ViewFont::font(12, ViewFont::Weight::bold), &OnboardingLook::inkColor, card);
    // Left-aligned in place of OnboardingLabel's centred default.
    header->setAlignment(Qt::AlignLeft);
    column->addWidget(header);
    const std::pair<const char16_t *, const char16_t *> steps[] = {
        // On X11 nothing is granted by hand: pasting needs the display's XTEST extension.
        {u"1", u"Vellicot pastes by pressing Ctrl+V for you through the XTEST extension of your X display."},
        {u"2",
         u"This display does not offer XTEST. Turn it on in your X server (Xvfb and some remote "
         u"desktops leave it out)."},
        {u"3", u"Start Vellicot again afterwards. You can skip this: notes are still saved and copied."},
    };
    // Each row puts the number at the top, beside its label's first line; the label takes the
    // stretch.
    for (const auto &[number, text] : steps) {
        auto *row = new QHBoxLayout;
        row->setSpacing(cardSpacing);
        row->setAlignment(Qt::AlignTop);
        row->addWidget(new NumberBadge(QString::fromUtf16(number), card), 0, Qt::AlignTop);
        auto *label = new OnboardingLabel(QString::fromUtf16(text), ViewFont::font(12),
                                          &OnboardingLook::secondaryText, card);
        // The label gets a fixed size fitted to its text wrapped at 364, with no extra line
        // spacing.
        label->setWrapped(stepTextWidth, 0, Qt::AlignLeft);
        row->addWidget(label, 1, Qt::AlignTop);
        column->addLayout(row);
    }
    return card;
}
