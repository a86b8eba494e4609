#pragma once

#include "model/RecordingState.h"

#include <QPointer>
#include <QWidget>

class CountBadge;
class FloatingPillStyle;
class RecorderModel;
class RecorderPopover;
class SavedToastView;
class ScreenshotPickNotice;
class SymbolButton;
class VellicotLiveMark;
class QVBoxLayout;

// The free layout of the recorder: the pill with the state of the capture and, while a saved
// note is shown, the saved toast under it.
class FloatingRecorderPillView : public QWidget
{
    Q_OBJECT

public:
    explicit FloatingRecorderPillView(RecorderModel &model, QWidget *parent = nullptr);
    ~FloatingRecorderPillView() override;

    static constexpr QSize viewSize{620, 136};

    // Brings the view up to the model's state.
    void apply();

    FloatingPillStyle *pill() const { return m_pill; }
    SavedToastView *toast() const { return m_toast; }
    ScreenshotPickNotice *pickNotice() const { return m_pickNotice; }
    VellicotLiveMark *mark() const { return m_mark; }
    SymbolButton *cameraButton() const { return m_camera; }
    QString cameraBadge() const;
    // Where the view draws (the pill and the toast, with room for their shadows).
    QRegion contentRegion();
    // The pill's and the toast's capsules alone.
    QRegion outlineRegion();
    void setShadowsShown(bool shown);
    bool screenshotPickerOpen() const { return m_showingScreenshotPicker; }
    void toggleScreenshotPicker();

private:
    // What decides the row's widgets; the rest is updated in place.
    struct RowShape
    {
        RecordingState::Kind kind = RecordingState::Kind::idle;
        bool quickDictation = false;
        QString contextApp;
        int context = -1;
        QString failureText;
        bool autoPaste = false;
        QString pasteKeyName;
        bool operator==(const RowShape &) const = default;
    };
    RowShape shapeOf() const;
    void rebuildRow();
    void buildRecordingRow();
    void buildProcessingRow();
    void buildSavedRow();
    void buildFailureRow();
    void buildPermissionRow();
    void updateDynamicParts();
    void updateToast();
    void updatePickNotice();

    RecorderModel &m_model;
    QVBoxLayout *m_stack;
    RowShape m_shape;
    FloatingPillStyle *m_pill = nullptr;
    VellicotLiveMark *m_mark = nullptr;
    SymbolButton *m_camera = nullptr;
    CountBadge *m_cameraBadge = nullptr;
    SavedToastView *m_toast = nullptr;
    ScreenshotPickNotice *m_pickNotice = nullptr;
    bool m_showingScreenshotPicker = false;
    bool m_shadowsShown = true;
    QPointer<RecorderPopover> m_screenshotPopover;
};
