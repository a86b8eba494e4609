#pragma once

#include "recorder/PanelPlacement.h"

#include <QObject>
#include <QPointF>

#include <optional>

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

    // None of the three is owned; all must outlive the controller.
    FloatingRecorderController(RecorderModel &model, Settings &settings, ScreenInfo &screens,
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

    RecorderModel &m_model;
    Settings &m_settings;
    ScreenInfo &m_screens;
    RecorderPanel *m_panel = nullptr;
    std::optional<QPoint> m_topLeft;
};
