#pragma once

#include "model/AnyCategory.h"
#include "model/Note.h"
#include "model/WorkflowCapsule.h"

#include <QPointer>
#include <QWidget>

#include <map>

class LabelChip;
class NotchCategoryChip;
class RecorderModel;
class RecorderPopover;
class SymbolButton;
class QFrame;

// The row of actions under the pill while a saved note is shown: category, workflow kind and
// brief, copy, screenshot and undo. It holds the saved state's dismissal while the pointer is
// over it or one of its pickers is open, and starts it again afterwards: after a workflow kind
// was picked, only when a picker closes.
class SavedToastView : public QWidget
{
    Q_OBJECT

public:
    SavedToastView(RecorderModel &model, const Note &note, QWidget *parent = nullptr);
    ~SavedToastView() override;

    // The same saved state, with an updated note or coordinator state.
    void apply();

    AnyCategory selectedCategory() const { return m_selectedCategory; }
    bool categoryPickerOpen() const { return m_showCategoryPicker; }
    bool screenshotPickerOpen() const { return m_showingScreenshotPicker; }
    bool workflowSelected() const { return m_workflowSelected; }
    bool copyConfirmed() const { return m_copyConfirmed; }
    bool briefCopyConfirmed() const { return m_briefCopyConfirmed; }

    // The controls' actions, reachable by tests as the buttons reach them.
    void openCategoryPicker();
    void closeCategoryPicker();
    void chooseCategory(const AnyCategory &category);
    void openScreenshotPicker();
    void closeScreenshotPicker();
    void pickWorkflow(WorkflowKind kind);
    void copyBrief();
    void copyTranscript();
    void undo();
    void pointerEntered();
    void pointerLeft();

    static constexpr int confirmationMs = 1500;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void build();
    void refreshCategoryChip();
    void refreshWorkflow();
    void refreshCopyButton();
    void hold();
    void restart();
    void setCategoryPickerShown(bool shown);
    void setScreenshotPickerShown(bool shown);
    void pickerClosed();
    bool pickerOpen() const;
    // On screen, what the toast's popovers must leave uncovered.
    QRect popoverKeepClear() const;

    RecorderModel &m_model;
    Note m_note;
    AnyCategory m_selectedCategory;
    bool m_showCategoryPicker = false;
    bool m_copyConfirmed = false;
    bool m_briefCopyConfirmed = false;
    bool m_showingScreenshotPicker = false;
    bool m_workflowSelected = false;
    // Whether the pointer is over the toast as far as its crossings tell, so that an enter
    // without a crossing is known.
    bool m_pointerInside = false;
    // Changes after the first drawing fade in; the first drawing is at once.
    bool m_built = false;

    NotchCategoryChip *m_categoryChip = nullptr;
    QFrame *m_workflowDivider = nullptr;
    std::map<WorkflowKind, LabelChip *> m_workflowChips;
    LabelChip *m_briefButton = nullptr;
    SymbolButton *m_copyButton = nullptr;
    SymbolButton *m_cameraButton = nullptr;
    SymbolButton *m_undoButton = nullptr;
    QPointer<RecorderPopover> m_categoryPopover;
    QPointer<RecorderPopover> m_screenshotPopover;
};
