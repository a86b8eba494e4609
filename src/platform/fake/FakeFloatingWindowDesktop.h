#pragma once

#include "platform/FloatingWindowDesktop.h"

#include <QList>

// A desktop whose compositing manager a test starts and stops; it notes the windows prepared.
class FakeFloatingWindowDesktop : public FloatingWindowDesktop
{
    Q_OBJECT

public:
    using FloatingWindowDesktop::FloatingWindowDesktop;

    void prepareToShow(quintptr window) override { m_prepared << window; }
    bool compositing() const override { return m_compositing; }

    void setCompositing(bool compositing)
    {
        if (m_compositing == compositing)
            return;
        m_compositing = compositing;
        Q_EMIT compositingChanged();
    }
    QList<quintptr> prepared() const { return m_prepared; }

private:
    bool m_compositing = true;
    QList<quintptr> m_prepared;
};
