/*
 * Drives the floating recorder panel from the model. Queued signals for recording state, position
 * mode and screen changes reach handleRecordingState and applyPositionMode. Those create the
 * RecorderPanel on first show, resize it, and place it on a target screen as a free pill or under
 * the notch. Placement works in coordinates flipped around the main screen's frame. m_topLeft
 * holds the panel's last known top-left and is preferred over the window's own position as the
 * start of each move or resize. The free position is written to settings on hide and after each
 * free move, and error states schedule a timed check that clears them.
 */
#include "recorder/FloatingRecorderController.h"

#include "recorder/AppStateRecorderModel.h"
#include "recorder/FloatingRecorderSurfaceView.h"
#include "recorder/RecorderAnimation.h"
#include "recorder/RecorderModel.h"
#include "recorder/RecorderPanel.h"

#include "app/AppState.h"
#include "model/Settings.h"
#include "model/UserProfile.h"
#include "platform/ScreenInfo.h"
#include "platform/system/QtScreenInfo.h"

#include <QPointer>
#include <QTimer>

namespace {

constexpr int fadeInMs = 180;
constexpr int resizeMs = 180;
constexpr int moveMs = 220;

} // namespace

// Delegates to the owning constructor. It builds its own model over appState, and builds its own
// Qt screen info only when appState has none.
FloatingRecorderController::FloatingRecorderController(AppState &appState, QObject *parent)
    : FloatingRecorderController(std::make_unique<AppStateRecorderModel>(appState),
                                 appState.screenInfo() ? nullptr : std::make_unique<QtScreenInfo>(), appState,
                                 parent)
{
}

// m_ownModel and m_ownScreens are declared before the references, so they are initialised first.
// That lets m_model and m_screens bind to what they hold.
FloatingRecorderController::FloatingRecorderController(std::unique_ptr<RecorderModel> model,
                                                       std::unique_ptr<ScreenInfo> ownScreens,
                                                       AppState &appState, QObject *parent)
    : QObject(parent)
    , m_ownModel(std::move(model))
    , m_ownScreens(std::move(ownScreens))
    , m_model(*m_ownModel)
    , m_settings(appState.settings())
    , m_screens(m_ownScreens ? *m_ownScreens : *appState.screenInfo())
    , m_scheduler(appState.scheduler())
    , m_desktop(appState.platform().floatingWindows)
{
    connectModel();
}

FloatingRecorderController::FloatingRecorderController(RecorderModel &model, Settings &settings,
                                                       ScreenInfo &screens, Scheduler &scheduler,
                                                       FloatingWindowDesktop *desktop, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_settings(settings)
    , m_screens(screens)
    , m_scheduler(scheduler)
    , m_desktop(desktop)
{
    connectModel();
}

void FloatingRecorderController::connectModel()
{
    RecorderModel &model = m_model;
    ScreenInfo &screens = m_screens;
    // Delivered on a later turn of the event loop, after the change is complete.
    connect(&model, &RecorderModel::recordingStateChanged, this,
            &FloatingRecorderController::handleRecordingState, Qt::QueuedConnection);
    connect(&model, &RecorderModel::pillPositionModeChanged, this,
            &FloatingRecorderController::applyPositionMode, Qt::QueuedConnection);
    connect(&screens, &ScreenInfo::screensChanged, this, &FloatingRecorderController::applyPositionMode,
            Qt::QueuedConnection);
    // Unlike the other three connections this one is not queued. The lambda reaches the panel only
    // once showPanel has created it.
    connect(&model, &RecorderModel::changed, this, [this] {
        if (m_panel)
            m_panel->refresh();
    });
}

FloatingRecorderController::~FloatingRecorderController()
{
    delete m_panel;
    m_panel = nullptr;
}

PillPositionMode FloatingRecorderController::mode() const
{
    return m_model.viewState().pillPositionMode;
}

void FloatingRecorderController::handleRecordingState()
{
    using Kind = RecordingState::Kind;
    // idle hides the panel and every other kind shows it. The two error kinds also arm a timed
    // dismissal.
    switch (m_model.viewState().recordingState.kind()) {
    case Kind::idle:
        hidePanel();
        break;
    case Kind::recording:
    case Kind::processing:
    case Kind::saved:
        showPanel();
        break;
    case Kind::transcriptionFailed:
    case Kind::permissionDenied: {
        showPanel();
        // Not cancellable: each entry into an error state schedules one more check, which
        // looks only at the state when it fires.
        const auto delayMs = UserProfile::delayOf(m_model.viewState().errorDisplayDuration,
                                                  UserProfile::defaultErrorDisplayDuration)
                                 .count();
        // Drops records of checks that have already run; each callback sets its own flag. The
        // vector therefore keeps only handles still waiting to fire.
        std::erase_if(m_errorChecks, [](const ErrorCheck &check) { return *check.fired; });
        auto fired = std::make_shared<bool>(false);
        m_errorChecks.push_back({m_scheduler.schedule(std::chrono::milliseconds(delayMs), this,
                                                      [this, fired] {
                                                          *fired = true;
                                                          dismissErrorIfStillShown();
                                                      }),
                                 fired});
        break;
    }
    }
}

// Both tests read the state at fire time. If the error was already left or replaced, nothing is
// cleared. After the first clear, the second test sees the new state.
void FloatingRecorderController::dismissErrorIfStillShown()
{
    if (m_model.viewState().recordingState.is(RecordingState::Kind::permissionDenied))
        m_model.clearBlockingState();
    if (m_model.viewState().recordingState.is(RecordingState::Kind::transcriptionFailed))
        m_model.clearBlockingState();
}

void FloatingRecorderController::showPanel()
{
    // On first show the panel is built at the mode's size, both as a window and on its surface. It
    // starts fully transparent, ready for the fade.
    if (!m_panel) {
        m_panel = new RecorderPanel(m_model, m_desktop);
        m_panel->setFixedSize(panelSize().toSize());
        m_panel->surface()->resize(panelSize().toSize());
        connect(m_panel, &RecorderPanel::dragged, this, &FloatingRecorderController::moveTo);
        // Every move of the panel, ours or anyone's, is the pill's latest place.
        connect(m_panel, &RecorderPanel::moved, this, [this] {
            m_topLeft = m_panel->pos();
            panelMoved();
        });
        configurePanel();
        m_panel->setWindowOpacity(0);
    }
    m_panel->refresh();
    // Placement happens only when the panel comes back from hidden, so a visible panel keeps its
    // place across state changes. With no target screen it keeps whatever position it had.
    if (!m_panel->isVisible()) {
        if (const auto screen = targetScreen()) {
            resizePanel(false);
            if (mode() == PillPositionMode::notch)
                placeUnderNotch(*screen, false);
            else
                placeFree(*screen, false);
        }
        m_panel->setWindowOpacity(0);
    }
    m_panel->present();
    // After present(), the window is moved back to m_topLeft when one is known, so it opens where
    // the controller last put it.
    if (m_topLeft)
        m_panel->move(*m_topLeft);
    // The fade's callback goes through a guarded pointer. If the panel is deleted mid-fade, the
    // callback does nothing.
    QPointer<RecorderPanel> panel = m_panel;
    // Fades from the current opacity to 1 over 180 ms. The start is 0 on a fresh show, or partway
    // through if an earlier fade was running.
    recorderanimation::animate(m_panel, "fade", m_panel->windowOpacity(), 1.0, fadeInMs,
                               QEasingCurve::OutCubic, [panel](const QVariant &value) {
                                   if (panel)
                                       panel->setWindowOpacity(value.toReal());
                               });
}

void FloatingRecorderController::hidePanel()
{
    // Only the free pill's place is remembered; in notch mode nothing is stored on hide.
    if (mode() == PillPositionMode::free && m_panel) {
        // Where the panel really is, not where it was last sent.
        if (m_panel->isVisible())
            m_topLeft = m_panel->pos();
        storeOrigin();
    }
    if (m_panel)
        m_panel->hide();
}

QSizeF FloatingRecorderController::panelSize() const
{
    return placement::panelSize(mode());
}

void FloatingRecorderController::configurePanel()
{
    m_panel->configure(mode());
    if (m_topLeft && m_panel->isVisible())
        m_panel->move(*m_topLeft);
}

// Example: the panel goes from 64 high at top-left (100, 500) to 46 high. The bottom stays at 564,
// each step sets the top to 564 minus the current height, and the panel ends at y 518.
void FloatingRecorderController::resizePanel(bool animated)
{
    const QSize target = panelSize().toSize();
    // When the panel already has the target size, nothing is animated and no move happens.
    if (m_panel->size() == target)
        return;
    // The bottom-left corner stays; the top edge moves.
    const QSize from = m_panel->size();
    const QPoint topLeft = m_topLeft.value_or(m_panel->pos());
    const int bottom = topLeft.y() + from.height();
    QPointer<RecorderPanel> panel = m_panel;
    auto apply = [this, panel, bottom, x = topLeft.x()](const QVariant &value) {
        if (!panel)
            return;
        const QSize size = value.toSize();
        panel->setFixedSize(size);
        panel->surface()->resize(size);
        moveTo(QPoint(x, bottom - size.height()));
    };
    recorderanimation::animate(m_panel, "resize", from, target, animated ? resizeMs : 0,
                               QEasingCurve::OutCubic, apply);
}

void FloatingRecorderController::applyPositionMode()
{
    // Before any capture has created the panel there is nothing to adjust. showPanel reads mode()
    // when it builds and places the panel.
    if (!m_panel)
        return;
    m_panel->refresh();
    configurePanel();
    // The panel is resized even while hidden, so the next show starts at the new mode's size.
    resizePanel(true);
    if (m_panel->isVisible()) {
        if (const auto screen = targetScreen()) {
            resizePanel(true);
            if (mode() == PillPositionMode::notch)
                placeUnderNotch(*screen, true);
            else
                placeFree(*screen, true);
        }
    }
}

void FloatingRecorderController::panelMoved()
{
    if (mode() == PillPositionMode::free)
        storeOrigin();
}

std::optional<ScreenDescription> FloatingRecorderController::panelScreen() const
{
    // With no recorded top-left the panel's screen is unknown, and targetScreen receives nullopt
    // for it.
    if (!m_panel || !m_topLeft)
        return std::nullopt;
    // The screen is the one that contains the panel's centre. A panel straddling two screens
    // belongs to the one holding its middle, and there is none if the centre lies in a gap.
    const QPoint centre = QRect(*m_topLeft, m_panel->size()).center();
    for (const ScreenDescription &screen : m_screens.screens()) {
        if (screen.frame.contains(centre))
            return screen;
    }
    return std::nullopt;
}

std::optional<ScreenDescription> FloatingRecorderController::targetScreen() const
{
    return placement::targetScreen(m_screens.screens(), m_screens.cursorPosition(), panelScreen(),
                                   m_screens.mainScreen());
}

std::optional<FlippedCoordinates> FloatingRecorderController::coordinates() const
{
    // All placement and saving depend on the main screen's frame. Without a main screen,
    // placeFree, placeUnderNotch, setPanelOrigin and storeOrigin return without doing anything.
    if (const auto main = m_screens.mainScreen())
        return FlippedCoordinates(main->frame);
    return std::nullopt;
}

void FloatingRecorderController::placeFree(const ScreenDescription &screen, bool animated)
{
    const auto flip = coordinates();
    if (!flip)
        return;
    std::optional<QPointF> saved;
    // Both coordinates must read back for the saved origin to count. If only one is stored,
    // freeOrigin receives none.
    const auto x = placement::storedCoordinate(m_settings.value(originXKey));
    const auto y = placement::storedCoordinate(m_settings.value(originYKey));
    if (x && y)
        saved = QPointF(*x, *y);
    const QPointF origin =
        placement::freeOrigin(saved, QSizeF(m_panel->size()), flip->fromQt(QRectF(screen.frame)),
                              flip->fromQt(QRectF(screen.visibleFrame)));
    setPanelOrigin(animated, origin);
}

void FloatingRecorderController::placeUnderNotch(const ScreenDescription &screen, bool animated)
{
    const auto flip = coordinates();
    if (!flip)
        return;
    // The notch origin also takes the screen's top safe-area inset.
    const QPointF origin =
        placement::notchOrigin(QSizeF(m_panel->size()), flip->fromQt(QRectF(screen.frame)),
                               flip->fromQt(QRectF(screen.visibleFrame)), screen.safeAreaInsets.top());
    setPanelOrigin(animated, origin);
}

void FloatingRecorderController::setPanelOrigin(bool animated, const QPointF &origin)
{
    const auto flip = coordinates();
    if (!flip)
        return;
    // Converts the flipped origin back to a Qt top-left for the panel's current size. The move
    // starts from m_topLeft when known, otherwise from the window's position.
    const QPoint target = flip->topLeftFor(origin, QSizeF(m_panel->size())).toPoint();
    const QPoint from = m_topLeft.value_or(m_panel->pos());
    recorderanimation::animate(
        m_panel, "move", from, target, animated ? moveMs : 0, QEasingCurve::OutCubic,
        [this](const QVariant &value) { moveTo(value.toPoint()); }, [this] { panelMoved(); });
}

void FloatingRecorderController::moveTo(const QPoint &topLeft)
{
    // m_topLeft is updated before the window moves, so it holds the intended place even while a
    // move is under way.
    m_topLeft = topLeft;
    m_panel->move(topLeft);
}

void FloatingRecorderController::storeOrigin()
{
    const auto flip = coordinates();
    if (!flip || !m_topLeft)
        return;
    // The panel's current size is needed because the saved origin is its bottom-left corner and
    // not the top-left that m_topLeft holds.
    const QPointF origin = flip->originFor(QPointF(*m_topLeft), QSizeF(m_panel->size()));
    m_settings.setValue(originXKey, origin.x());
    m_settings.setValue(originYKey, origin.y());
}
