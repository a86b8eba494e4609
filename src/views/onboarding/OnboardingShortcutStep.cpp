/*
 * Builds the shortcut onboarding page: a badge, a heading block, one row per global shortcut and a
 * Continue button, stacked by OnboardingPageLayout. Each row pairs two labels with a
 * ShortcutRecorder bound by name to the shared GlobalShortcuts. The page keeps no shortcut value
 * of its own. recorder() finds a control again by that name among the page's children. Continue
 * only calls the supplied callback.
 */
#include "views/onboarding/OnboardingShortcutStep.h"

#include "app/Appearance.h"
#include "services/desktop/HotkeyManager.h"
#include "views/common/ViewFont.h"
#include "views/onboarding/OnboardingBadge.h"
#include "views/onboarding/OnboardingCTAButton.h"
#include "views/onboarding/OnboardingLook.h"
#include "views/onboarding/OnboardingPageLayout.h"
#include "views/settings/ShortcutRecorder.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int pageSpacing = 32;
constexpr int pagePadding = 40;
constexpr int textSpacing = 10;
constexpr int rowsSpacing = 8;
constexpr int rowsPadding = 60;
constexpr int rowSpacing = 12;
constexpr int rowHorizontalPadding = 18;
constexpr int rowVerticalPadding = 13;
constexpr int rowRadius = 10;
constexpr int badgeSymbolPixelSize = 40;

QColor rowTitleColor()
{
    return OnboardingLook::ink(0.85);
}

QColor rowSubtitleColor()
{
    return OnboardingLook::ink(0.5, 0.35);
}

// One row's fill and outline, following the appearance.
class ShortcutRowFrame : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // The half-pixel inset puts the 1-pixel outline on pixel centres, so antialiasing keeps it
    // sharp and inside the widget.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(OnboardingLook::wash());
        painter.setPen(QPen(OnboardingLook::hairline(), 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), rowRadius, rowRadius);
    }
};

// Reads the current appearance colours on each call, so it must be called again when the
// appearance changes.
ShortcutRecorder::Look recorderLook()
{
    ShortcutRecorder::Look look;
    look.text = OnboardingLook::ink();
    look.placeholder = OnboardingLook::mutedText();
    look.fill = OnboardingLook::ink(0.06);
    look.outline = OnboardingLook::hairline();
    return look;
}
} // namespace

OnboardingShortcutStep::OnboardingShortcutStep(GlobalShortcuts &shortcuts, std::function<void()> onContinue,
                                               QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("OnboardingShortcutStep"));
    auto *page = OnboardingPageLayout::page(this, pageSpacing, pagePadding);
    page->addWidget(new OnboardingBadge(
                        QStringLiteral("keyboard"), badgeSymbolPixelSize,
                        []() { return OnboardingLook::wash(); }, []() { return OnboardingLook::ink(0.75); },
                        this),
                    0, Qt::AlignHCenter);
    page->addLayout(OnboardingPageLayout::textBlock(
        this, textSpacing, QStringLiteral("Set Your Shortcuts"),
        QStringLiteral("Press a key combo from anywhere on your computer\nto start capturing instantly."),
        420));

    auto *rows = new QVBoxLayout;
    rows->setSpacing(rowsSpacing);
    rows->setContentsMargins(rowsPadding, 0, rowsPadding, 0);
    // The names come from HotkeyManager, so the controls and later recorder() lookups use the same
    // keys.
    rows->addWidget(makeRow(shortcuts, QStringLiteral("Record & Save"), QStringLiteral("Saves to history"),
                            HotkeyManager::startRecordingName));
    rows->addWidget(makeRow(shortcuts, QStringLiteral("Quick Dictation"),
                            QStringLiteral("Pastes directly, no note saved"),
                            HotkeyManager::quickDictationName));
    page->addLayout(rows);

    m_continue = new OnboardingCTAButton(QStringLiteral("Continue"), this);
    // The callback is moved into the lambda, which keeps it for the button's lifetime and calls it
    // on every click. It must not be empty, or a click throws std::bad_function_call.
    connect(m_continue, &OnboardingCTAButton::clicked, this,
            [onContinue = std::move(onContinue)]() { onContinue(); });
    page->addWidget(m_continue, 0, Qt::AlignHCenter);
}

// Searches every ShortcutRecorder descendant and returns the first whose name matches, or null
// when no row was built for that name.
ShortcutRecorder *OnboardingShortcutStep::recorder(const QString &shortcutName) const
{
    for (ShortcutRecorder *control : findChildren<ShortcutRecorder *>())
        if (control->shortcutName() == shortcutName)
            return control;
    return nullptr;
}

QWidget *OnboardingShortcutStep::makeRow(GlobalShortcuts &shortcuts, const QString &title,
                                         const QString &subtitle, const QString &shortcutName)
{
    // Rows are parented to the page and returned for the rows layout to place.
    auto *row = new ShortcutRowFrame(this);
    auto *line = new QHBoxLayout(row);
    line->setSpacing(rowSpacing);
    line->setContentsMargins(rowHorizontalPadding, rowVerticalPadding, rowHorizontalPadding,
                             rowVerticalPadding);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleLabel =
        new OnboardingLabel(title, ViewFont::font(13, ViewFont::Weight::semibold), &rowTitleColor, row);
    auto *subtitleLabel = new OnboardingLabel(subtitle, ViewFont::font(11), &rowSubtitleColor, row);
    titleLabel->setAlignment(Qt::AlignLeft);
    subtitleLabel->setAlignment(Qt::AlignLeft);
    texts->addWidget(titleLabel);
    texts->addWidget(subtitleLabel);
    line->addLayout(texts);
    // The stretch pushes the recorder control to the row's right edge and keeps the texts on the
    // left.
    line->addStretch(1);
    auto *control = new ShortcutRecorder(shortcuts, shortcutName, row);
    control->setPlaceholderText(QStringLiteral("Click to set"));
    control->setLook(recorderLook());
    // The Look holds colours copied when it was made, so it is rebuilt on each appearance change.
    // With the control as context, the connection ends when the control is destroyed.
    connect(&Appearance::shared(), &Appearance::changed, control,
            [control]() { control->setLook(recorderLook()); });
    line->addWidget(control);
    return row;
}
