#include "views/common/PostedLayouts.h"

#include <QCoreApplication>
#include <QEvent>

namespace {
// A widget sits this many levels below the one whose size changed at most; each level's
// request is posted by the level below once it is served.
constexpr int layoutLevels = 8;
} // namespace

void settlePostedLayouts()
{
    for (int level = 0; level < layoutLevels; ++level)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}
