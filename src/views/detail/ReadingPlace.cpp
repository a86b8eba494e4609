#include "views/detail/ReadingPlace.h"

#include "views/common/PostedLayouts.h"
#include "views/detail/CardText.h"

#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>

ReadingPlace::ReadingPlace(QScrollArea *area)
    : QObject(area)
    , m_area(area)
{
    QScrollBar *bar = area->verticalScrollBar();
    connect(bar, &QAbstractSlider::valueChanged, this, [this] {
        if (!m_restoring)
            note();
    });
    // The content grew or shrank: what the user reads goes back where it was.
    connect(bar, &QAbstractSlider::rangeChanged, this, &ReadingPlace::restore);
}

ReadingPlace *ReadingPlace::of(const QWidget *widget)
{
    for (const QWidget *inner = widget; inner; inner = inner->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(inner->parentWidget());
        if (area && area->viewport() == inner)
            return area->findChild<ReadingPlace *>(QString(), Qt::FindDirectChildrenOnly);
    }
    return nullptr;
}

int ReadingPlace::positionIn(const CardText *text) const
{
    return m_text == text ? m_position : -1;
}

void ReadingPlace::watch(CardText *text)
{
    if (!m_watched.contains(text))
        m_watched.append(text);
}

int ReadingPlace::viewTop() const
{
    return m_area->widget() ? -m_area->widget()->y() : 0;
}

int ReadingPlace::viewHeight() const
{
    return m_area->viewport()->height();
}

// The text at the top of the view, else the first one below it in the view. At the very top
// nothing is noted: nothing lies above it to move it.
void ReadingPlace::note()
{
    m_text = nullptr;
    m_position = -1;
    QWidget *content = m_area->widget();
    const int top = viewTop();
    if (!content || top <= 0)
        return;
    CardText *found = nullptr;
    QRect foundRect;
    for (CardText *text : content->findChildren<CardText *>()) {
        if (!text->isVisibleTo(content))
            continue;
        const QRect rect(text->mapTo(content, QPoint(0, 0)), text->size());
        if (rect.bottom() < top || rect.top() >= top + viewHeight())
            continue;
        if (!found || rect.top() < foundRect.top()) {
            found = text;
            foundRect = rect;
        }
    }
    if (!found)
        return;
    m_text = found;
    m_position = found->positionAt(QPoint(0, qMax(0, top - foundRect.top())));
    m_offset = foundRect.top() + found->lineTop(m_position) - top;
    if (m_watched.contains(found))
        keepSoon();
}

void ReadingPlace::restore()
{
    QWidget *content = m_area->widget();
    QScrollBar *bar = m_area->verticalScrollBar();
    const bool shown = m_text && content && content->isAncestorOf(m_text) && m_text->isVisibleTo(content);
    if (!shown || m_position < 0 || bar->isSliderDown())
        return;
    const int line = m_text->mapTo(content, QPoint(0, m_text->lineTop(m_position))).y();
    const QScopedValueRollback restoring(m_restoring, true);
    bar->setValue(line - m_offset);
}

bool ReadingPlace::showInView(CardText *text)
{
    QWidget *content = m_area->widget();
    if (!content || !text->isVisibleTo(content))
        return false;
    const int top = text->mapTo(content, QPoint(0, 0)).y();
    const int from = qMax(0, viewTop() - top);
    const int to = qMin(text->height(), viewTop() + viewHeight() - top);
    return from < to && text->showLinesFrom(text->positionAt(QPoint(0, from)), to - from);
}

// The texts still being laid out that the view reaches show the lines it shows first.
void ReadingPlace::showWatchedInView()
{
    m_watched.removeIf([](const QPointer<CardText> &text) { return !text || !text->isShowingInTurns(); });
    bool shown = false;
    for (const QPointer<CardText> &text : std::as_const(m_watched)) {
        if (text != m_text && showInView(text))
            shown = true;
    }
    if (shown) {
        settlePostedLayouts();
        restore();
    }
}

void ReadingPlace::keep()
{
    m_keepPosted = false;
    if (m_keeping)
        return;
    const QScopedValueRollback keeping(m_keeping, true);
    settlePostedLayouts();
    if (m_text && m_position >= 0 && m_text->showLinesFrom(m_position, viewHeight() - m_offset))
        settlePostedLayouts();
    restore();
    showWatchedInView();
}

// Qt paints a window the system resized in the same turn, as soon as its widgets have their new
// sizes, before the place is kept: a text laid out again showed none of its lines there but the
// one read, often none in view. What the view shows of it is laid out for that paint.
void ReadingPlace::showAtOnce(CardText *text)
{
    if (text == m_text && m_position >= 0) {
        text->showLinesFrom(m_position, viewHeight() - m_offset);
        restore();
    } else {
        showInView(text);
    }
    keepSoon();
}

void ReadingPlace::keepSoon()
{
    if (m_keepPosted)
        return;
    m_keepPosted = true;
    QMetaObject::invokeMethod(this, &ReadingPlace::keep, Qt::QueuedConnection);
}
