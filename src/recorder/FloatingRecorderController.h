#pragma once

#include "recorder/PanelPlacement.h"

#include "app/Scheduler.h"

#include <QObject>
#include <QPointF>

#include <memory>
#include <optional>
#include <vector>

class AppState;
class FloatingWindowDesktop;
class RecorderModel;
class RecorderPanel;
class ScreenInfo;
class Settings;

// Owns the floating recorder's panel: shows it while a capture is under way, hides it when the
// coordinator is idle, sizes and places it for the recorder position (free pill or notch),
// remembers where the user left the pill, and ends an error display after its time.
class FloatingRecorderController : public QObject
{
    Q_OBJECT

public:
    // The saved free position: the panel's bottom-left corner, y up from the main screen's
    // bottom edge.
    static inline const QString originXKey = QStringLiteral("vellicot.pillOriginX");
    static inline const QString originYKey = QStringLiteral("vellicot.pillOriginY");

    // The application's recorder, on its coordinator, its settings, screens and scheduler.
    explicit FloatingRecorderController(AppState &appState, QObject *parent = nullptr);
    // None is owned; all must outlive the controller. desktop may be null (no workspace
    // hints, drawn as if composited).
    FloatingRecorderController(RecorderModel &model, Settings &settings, ScreenInfo &screens,
                               Scheduler &scheduler, FloatingWindowDesktop *desktop = nullptr,
                               QObject *parent = nullptr);
    ~FloatingRecorderController() override;

    // The panel; none until the first capture state other than idle.
    RecorderPanel *panel() const { return m_panel; }
    // Where the controller last put the panel's top-left corner (Qt coordinates).
    std::optional<QPoint> panelTopLeft() const { return m_topLeft; }

private:
    void handleRecordingState();
    void showPanel();
    void hidePanel();
    void dismissErrorIfStillShown();
    void applyPositionMode();
    void panelMoved();
    QSizeF panelSize() const;
    void configurePanel();
    void resizePanel(bool animated);
    std::optional<ScreenDescription> targetScreen() const;
    std::optional<ScreenDescription> panelScreen() const;
    void placeFree(const ScreenDescription &screen, bool animated);
    void placeUnderNotch(const ScreenDescription &screen, bool animated);
    void setPanelOrigin(bool animated, const QPointF &origin);
    void moveTo(const QPoint &topLeft);
    void storeOrigin();
    std::optional<FlippedCoordinates> coordinates() const;
    PillPositionMode mode() const;

    FloatingRecorderController(std::unique_ptr<RecorderModel> model, std::unique_ptr<ScreenInfo> ownScreens,
                               AppState &appState, QObject *parent);
    void connectModel();

    // Set only when the controller made them itself.
    std::unique_ptr<RecorderModel> m_ownModel;
    std::unique_ptr<ScreenInfo> m_ownScreens;
    RecorderModel &m_model;
    Settings &m_settings;
    ScreenInfo &m_screens;
    Scheduler &m_scheduler;
    FloatingWindowDesktop *m_desktop = nullptr;
    // The pending error checks; they are never cancelled, so their handles are kept until
    // they have run.
    struct ErrorCheck
    {
        ScheduledActionHandle handle;
        std::shared_ptr<bool> fired;
    };
    std::vector<ErrorCheck> m_errorChecks;
    RecorderPanel *m_panel = nullptr;
    std::optional<QPoint> m_topLeft;
};
