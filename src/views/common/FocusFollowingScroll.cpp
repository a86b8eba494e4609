#include "views/common/FocusFollowingScroll.h"

#include <QApplication>
#include <QScrollArea>

namespace {
// As much of what lies around the control as Qt shows when Tab moves inside the area.
constexpr int contextMargin = 50;
} // namespace

void FocusFollowingScroll::install(QScrollArea *area)
{
    area->setFocusPolicy(Qt::NoFocus);
    new FocusFollowingScroll(area);
}

FocusFollowingScroll::FocusFollowingScroll(QScrollArea *area)
    : QObject(area)
    , m_area(area)
{
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *focused) { follow(focused); });
}

void FocusFollowingScroll::follow(QWidget *focused)
{
    // The area deletes its controls as it goes, which moves the focus: by then its own
    // destructor has run and it is no scroll area any more, with nothing left to keep in view.
    auto *area = qobject_cast<QScrollArea *>(m_area);
    if (!area)
        return;
    QWidget *content = area->widget();
    if (!focused || !content || !content->isAncestorOf(focused))
        return;
    // A press gives the focus to the control under the pointer: scrolled now, the control
    // would move away from under the click before its release.
    if (QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    // The whole control where it fits: Qt shows only the part a control names as its focus
    // (a list's current row), which leaves the rest of a list below the view.
    const QRect place(focused->mapTo(content, QPoint(0, 0)), focused->size());
    const QSize room = area->viewport()->size() - place.size();
    if (room.width() < 0 || room.height() < 0) {
        area->ensureWidgetVisible(focused);
        return;
    }
    const int xMargin = (place.width() + 1) / 2 + qMin(contextMargin, (room.width() - 1) / 2);
    const int yMargin = (place.height() + 1) / 2 + qMin(contextMargin, (room.height() - 1) / 2);
    area->ensureVisible(place.left() + place.width() / 2, place.top() + place.height() / 2, xMargin, yMargin);
}
