/*
 * Declares the notch form of the recorder: a widget bound by reference to a RecorderModel, with a
 * fixed 620 by 64 bar, accessors that return its child widgets and picker flags, and private steps
 * that build a status row and an action row. The child pointers start null. The two popovers are
 * held through QPointer, so each reads as null once its popover is destroyed.
 */
#pragma once

#include "model/AnyCategory.h"
#include "model/RecordingState.h"

#include <QPointer>
#include <QWidget>

class ElidedLabel;
class NotchCategoryChip;
class NotchIconButton;
class RecorderModel;
class RecorderPopover;
class ScreenshotPickNotice;
class VellicotLiveMark;
class QHBoxLayout;
class QLabel;

// The notch layout: a black bar hanging from the top edge of the screen, the capture's state
// on the left (mark, title, subtitle) and that state's few actions on the right.
class FloatingNotchRecorderView : public QWidget
{
    Q_OBJECT

public:
    explicit FloatingNotchRecorderView(RecorderModel &model, QWidget *parent = nullptr);
    ~FloatingNotchRecorderView() override;

    static constexpr QSize barSize{620, 64};

    void apply();

    AnyCategory selectedCategory() const { return m_selectedCategory; }
    bool categoryPickerOpen() const { return m_showingCategoryPicker; }
    bool screenshotPickerOpen() const { return m_showingScreenshotPicker; }
    QString title() const;
    QString subtitle() const;
    VellicotLiveMark *mark() const { return m_mark; }
    NotchIconButton *cameraButton() const { return m_camera; }
    NotchIconButton *cancelButton() const { return m_cancel; }
    NotchIconButton *undoButton() const { return m_undo; }
    NotchCategoryChip *categoryChip() const { return m_categoryChip; }
    QWidget *mainWindowButton() const { return m_mainWindowButton; }
    // In the actions' place while a screenshot pick waits; none while idle.
    ScreenshotPickNotice *pickNotice() const { return m_pickNotice; }

    void openCategoryPicker();
    void selectCategory(const AnyCategory &category);
    void setCategoryPickerShown(bool shown);
    void openScreenshotPicker();
    // The bar's own shape, without its shadow.
    QRegion outlineRegion() const;
    void setShadowsShown(bool shown);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Describes the rows by the state's kind and whether quick dictation is on. The defaulted ==
    // compares both members, so two shapes differ when either one differs.
    struct RowShape
    {
        RecordingState::Kind kind = RecordingState::Kind::idle;
        bool quickDictation = false;
        bool operator==(const RowShape &) const = default;
    };
    void rebuild();
    void buildStatusRow();
    void buildActionRow();
    void updateDynamicParts();
    void syncSelectedCategory();
    void clearRows();

    // Held by reference, so the model must outlive the view.
    RecorderModel &m_model;
    QHBoxLayout *m_row;
    QWidget *m_status = nullptr;
    QWidget *m_actions = nullptr;
    RowShape m_shape;
    RecordingState m_lastState;
    AnyCategory m_selectedCategory;
    bool m_showingScreenshotPicker = false;
    bool m_showingCategoryPicker = false;

    // The child widgets start null, and the accessors above return them as they stand. A caller
    // may therefore get null from any of them.
    VellicotLiveMark *m_mark = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    NotchIconButton *m_camera = nullptr;
    NotchIconButton *m_cancel = nullptr;
    NotchIconButton *m_undo = nullptr;
    NotchCategoryChip *m_categoryChip = nullptr;
    QWidget *m_mainWindowButton = nullptr;
    ScreenshotPickNotice *m_pickNotice = nullptr;
    // QPointer resets to null when the popover it tracks is destroyed. A deleted popover then
    // reads as absent instead of dangling.
    QPointer<RecorderPopover> m_categoryPopover;
    QPointer<RecorderPopover> m_screenshotPopover;
};
