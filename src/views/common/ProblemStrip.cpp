/*
 * Shows the text from the problem callback in a wrapped, selectable label beside a Dismiss button,
 * over a faint red tint. refresh() asks the callback again and hides the strip when the text is
 * empty or equals the last dismissed text. dismiss() records the current text as dismissed,
 * refreshes, and emits dismissed().
 */
#include "views/common/ProblemStrip.h"

#include "model/Settings.h"
#include "views/common/KitLabel.h"
#include "views/common/PaintedButton.h"
#include "views/common/ViewColors.h"
#include "views/common/ViewFont.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {
constexpr qreal fillOpacity = 0.12;
} // namespace

ProblemStrip::ProblemStrip(std::function<QString()> problem, QWidget *parent)
    : QWidget(parent)
    , m_problem(std::move(problem))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 8, 12, 8);
    layout->setSpacing(12);
    m_label = new KitLabel(QString(), ViewFont::font(12, ViewFont::Weight::medium), ViewColors::primaryText);
    m_label->setWordWrap(true);
    // Selectable so the user can copy the message.
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_label, 1);
    m_dismiss = new PaintedButton(QStringLiteral("Dismiss"));
    m_dismiss->setTextFont(ViewFont::font(12, ViewFont::Weight::bold));
    m_dismiss->setContentColor(ViewColors::brandRed);
    // Top-aligned so the button stays beside the first line when the text wraps.
    layout->addWidget(m_dismiss, 0, Qt::AlignTop);
    connect(m_dismiss, &QAbstractButton::clicked, this, &ProblemStrip::dismiss);
    // Shows or hides the strip at once, by the callback's current answer.
    refresh();
}

ProblemStrip *ProblemStrip::settingsTrouble(Settings &settings, QWidget *parent)
{
    // The callback holds a reference to settings, so the settings must outlive the strip.
    auto *strip = new ProblemStrip([&settings] { return settings.trouble(); }, parent);
    strip->setObjectName(QStringLiteral("settingsTroubleStrip"));
    connect(&settings, &Settings::troubleChanged, strip, &ProblemStrip::refresh);
    connect(strip, &ProblemStrip::dismissed, &settings, &Settings::dismissTrouble);
    return strip;
}

QString ProblemStrip::text() const
{
    // Empty while the strip is hidden, so callers read only what the strip shows. isVisibleTo the
    // parent ignores whether the window itself is shown.
    return isVisibleTo(parentWidget()) ? m_label->text() : QString();
}

void ProblemStrip::dismiss()
{
    // The text shown now is what gets remembered; refresh() compares later answers with it.
    m_dismissed = m_problem();
    refresh();
    Q_EMIT dismissed();
}

void ProblemStrip::refresh()
{
    const QString problem = m_problem();
    // A problem that was over and comes back is news again.
    if (problem.isEmpty())
        m_dismissed.clear();
    m_label->setText(problem);
    // Hidden when the text is empty or equals the dismissed text; a different problem does not
    // match m_dismissed, so it shows.
    setVisible(!problem.isEmpty() && problem != m_dismissed);
}

void ProblemStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The opaque window background goes first, so the translucent red tints it and not whatever
    // lies behind the strip.
    painter.fillRect(rect(), ViewColors::windowBackground.color());
    QColor fill = ViewColors::brandRed.color();
    fill.setAlphaF(fillOpacity);
    painter.fillRect(rect(), fill);
}
