/*
 * Holds one recorder layout at a time, the pill view or the notch view, chosen by the model's pill
 * position mode. apply passes model updates on to that layout, or builds the other one instead
 * when the mode has changed. Region and shadow calls go to the current layout, and regions are
 * moved into the surface's coordinates. The shadow setting is kept here so that a freshly built
 * layout starts with it.
 */
#include "recorder/FloatingRecorderSurfaceView.h"

#include "recorder/FloatingNotchRecorderView.h"
#include "recorder/FloatingRecorderPillView.h"
#include "recorder/RecorderModel.h"

FloatingRecorderSurfaceView::FloatingRecorderSurfaceView(RecorderModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_mode(model.viewState().pillPositionMode)
{
    setObjectName(QStringLiteral("recorderSurface"));
    setAttribute(Qt::WA_TranslucentBackground);
    rebuild();
}

void FloatingRecorderSurfaceView::apply()
{
    // A mode change replaces the layout and returns, so the new layout's own apply is not called
    // here.
    if (m_model.viewState().pillPositionMode != m_mode) {
        m_mode = m_model.viewState().pillPositionMode;
        rebuild();
        return;
    }
    if (m_pill)
        m_pill->apply();
    if (m_notch)
        m_notch->apply();
}

QRegion FloatingRecorderSurfaceView::contentRegion()
{
    // Only the pill layout reports a content region, so in notch mode this is always empty.
    if (m_pill)
        return m_pill->contentRegion().translated(m_pill->pos());
    return {};
}

QRegion FloatingRecorderSurfaceView::outlineRegion()
{
    if (m_pill)
        return m_pill->outlineRegion().translated(m_pill->pos());
    if (m_notch)
        return m_notch->outlineRegion().translated(m_notch->pos());
    return {};
}

void FloatingRecorderSurfaceView::setShadowsShown(bool shown)
{
    m_shadowsShown = shown;
    if (m_pill)
        m_pill->setShadowsShown(shown);
    if (m_notch)
        m_notch->setShadowsShown(shown);
}

void FloatingRecorderSurfaceView::rebuild()
{
    // Deleting a null pointer does nothing, which covers the first call from the constructor.
    delete m_pill;
    delete m_notch;
    m_pill = nullptr;
    m_notch = nullptr;
    // The panel is the size of the layout; the notch bar hangs from its top.
    QWidget *view = nullptr;
    if (m_mode == PillPositionMode::notch)
        view = m_notch = new FloatingNotchRecorderView(m_model, this);
    else
        view = m_pill = new FloatingRecorderPillView(m_model, this);
    view->move(0, 0);
    view->show();
    // Passes the remembered setting to the new layout, so a rebuild does not reset the shadows to
    // the new view's own default.
    setShadowsShown(m_shadowsShown);
}
