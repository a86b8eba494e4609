/*
 * Shows the store's load-problem text in a wrapping, selectable label beside a Dismiss button, and
 * hides itself when there is none or when it matches the text last dismissed. refresh re-reads the
 * text at construction and on every loadProblemChanged; dismiss records the current text and then
 * refreshes.
 */
#include "views/main/LoadProblemStrip.h"

#include "storage/NoteStore.h"
#include "views/common/KitLabel.h"
#include "views/common/PaintedButton.h"
#include "views/common/ViewColors.h"
#include "views/common/ViewFont.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {
constexpr qreal fillOpacity = 0.12;
} // namespace

LoadProblemStrip::LoadProblemStrip(NoteStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("loadProblemStrip"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 8, 12, 8);
    layout->setSpacing(12);
    m_label = new KitLabel(QString(), ViewFont::font(12, ViewFont::Weight::medium), ViewColors::primaryText);
    m_label->setWordWrap(true);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_label, 1);
    m_dismiss = new PaintedButton(QStringLiteral("Dismiss"));
    m_dismiss->setObjectName(QStringLiteral("dismissLoadProblem"));
    m_dismiss->setTextFont(ViewFont::font(12, ViewFont::Weight::bold));
    m_dismiss->setContentColor(ViewColors::brandRed);
    // Top-aligned, so the button stays level with the first line when the message wraps.
    layout->addWidget(m_dismiss, 0, Qt::AlignTop);
    connect(m_dismiss, &QAbstractButton::clicked, this, &LoadProblemStrip::dismiss);
    connect(&m_store, &NoteStore::loadProblemChanged, this, &LoadProblemStrip::refresh);
    refresh();
}

QString LoadProblemStrip::text() const
{
    // Empty while the strip is hidden, whatever the label still holds.
    return isVisibleTo(parentWidget()) ? m_label->text() : QString();
}

void LoadProblemStrip::dismiss()
{
    m_dismissed = m_store.loadProblem();
    refresh();
}

void LoadProblemStrip::refresh()
{
    const QString problem = m_store.loadProblem();
    m_label->setText(problem);
    // The label is updated even while hidden. A dismissed text stays hidden if it returns: dismiss
    // A, then B shows, then A again stays hidden.
    setVisible(!problem.isEmpty() && problem != m_dismissed);
}

void LoadProblemStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The opaque window colour goes down first so the 12 % red tint looks the same over whatever
    // lies behind the strip.
    painter.fillRect(rect(), ViewColors::windowBackground.color());
    QColor fill = ViewColors::brandRed.color();
    fill.setAlphaF(fillOpacity);
    painter.fillRect(rect(), fill);
}
