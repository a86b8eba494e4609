/*
 * Shows the toast of a just-saved note: a category chip, workflow chips and a brief button while
 * the model has a workflow capsule, and buttons to copy the transcript, attach a screenshot and
 * undo the save. Every action goes through RecorderModel; apply rereads its view state, and the
 * refresh methods restyle the controls, fading colours only once construction has finished. The
 * toast also steers the saved state's timeout: pointer entry and open pickers hold it, pointer
 * exit and picker closing restart it, and after a workflow pick a hold with no picker open lasts
 * for good. Each picker lives in a RecorderPopover whose closed signal, however it closes, takes
 * the same closing path.
 */
#include "recorder/SavedToastView.h"

#include "recorder/CategoryPicker.h"
#include "recorder/LabelChip.h"
#include "recorder/NotchCategoryChip.h"
#include "recorder/RecorderModel.h"
#include "recorder/RecorderPopover.h"
#include "recorder/RecorderStyle.h"
#include "recorder/ScreenshotModePicker.h"
#include "recorder/SymbolButton.h"

#include <QCursor>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>

namespace {

constexpr int spacing = 10;
constexpr int horizontalPadding = 16;
constexpr int verticalPadding = 8;
constexpr qreal outlineWidth = 1;
constexpr qreal shadowOpacity = 0.1;
constexpr qreal shadowRadius = 16;
constexpr qreal shadowDrop = 8;
constexpr int dividerHeight = 18;
constexpr qreal dividerOpacity = 0.18;
constexpr QSize copySize(34, 28);
constexpr QSize roundSize(28, 28);
constexpr qreal buttonSymbolSize = 12;
// Fade length for colour changes after construction; the first apply sets its colours at once.
constexpr int changeMs = 150;

// Look of one workflow chip; color holds six hex digits for recorderstyle::color.
struct WorkflowLook
{
    WorkflowKind kind;
    const char *symbol;
    const char *label;
    const char *tooltip;
    const char16_t *color;
};

// The order here is the order of the chips in the row, and each kind also keys m_workflowChips.
const std::array<WorkflowLook, 3> workflowLooks{{
    {WorkflowKind::review, "checklist", "Review", "Review this context", u"d85d6f"},
    {WorkflowKind::build, "hammer", "Build", "Build from this context", u"4f6fb5"},
    {WorkflowKind::extractActions, "arrow.down.doc", "Extract", "Extract next actions", u"2f7f74"},
}};

QColor teal(qreal opacity = 1.0)
{
    return recorderstyle::color(u"2f7f74", opacity);
}

QColor brown(qreal opacity)
{
    return recorderstyle::color(u"4a3010", opacity);
}

QColor sand()
{
    return recorderstyle::color(u"ece8df");
}

QColor popoverBackground()
{
    return recorderstyle::color(u"fbfaf7");
}

} // namespace

// The category starts as the note's resolved category; afterwards only the picker changes it,
// never apply.
SavedToastView::SavedToastView(RecorderModel &model, const Note &note, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_note(note)
    , m_selectedCategory(note.resolvedCategory(model.viewState().customCategories))
{
    setObjectName(QStringLiteral("savedToast"));
    setAttribute(Qt::WA_Hover);
    build();
    apply();
    // Set after the first apply, so the initial colours go in without a fade.
    m_built = true;
}

SavedToastView::~SavedToastView()
{
    // The toast goes with the saved state; its popovers closing then is no user's closing.
    for (QPointer<RecorderPopover> popover : {m_categoryPopover, m_screenshotPopover}) {
        // Disconnecting first means a closed signal from the popover's deletion reaches nothing
        // here, so it cannot restart the dismiss wait.
        if (popover) {
            popover->disconnect(this);
            delete popover;
        }
    }
}

void SavedToastView::build()
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(horizontalPadding, verticalPadding, horizontalPadding, verticalPadding);
    row->setSpacing(spacing);
    // The toast takes its row's size hint, so it grows and shrinks as chips are shown or hidden.
    row->setSizeConstraint(QLayout::SetFixedSize);

    m_categoryChip = new NotchCategoryChip(NotchCategoryChip::toastLook(), this);
    m_categoryChip->setObjectName(QStringLiteral("toastCategoryChip"));
    connect(m_categoryChip, &QAbstractButton::clicked, this, &SavedToastView::openCategoryPicker);
    row->addWidget(m_categoryChip);

    m_workflowDivider = new QFrame(this);
    m_workflowDivider->setFixedSize(1, dividerHeight);
    m_workflowDivider->setStyleSheet(
        QStringLiteral("background: rgba(0,0,0,%1); border: none;").arg(dividerOpacity));
    row->addWidget(m_workflowDivider);
    // A chip is made for every kind up front; refreshWorkflow shows them only while a capsule
    // exists.
    for (const WorkflowLook &look : workflowLooks) {
        auto *chip = new LabelChip(this);
        chip->setObjectName(QStringLiteral("workflow-") + rawValue(look.kind));
        chip->setContent(QString::fromLatin1(look.symbol), QString::fromLatin1(look.label));
        chip->setToolTip(QString::fromLatin1(look.tooltip));
        connect(chip, &QAbstractButton::clicked, this, [this, kind = look.kind] { pickWorkflow(kind); });
        row->addWidget(chip);
        m_workflowChips[look.kind] = chip;
    }
    m_briefButton = new LabelChip(this);
    m_briefButton->setObjectName(QStringLiteral("copyBrief"));
    m_briefButton->setToolTip(QStringLiteral("Copy the generated agent brief"));
    connect(m_briefButton, &QAbstractButton::clicked, this, &SavedToastView::copyBrief);
    row->addWidget(m_briefButton);

    m_copyButton = new SymbolButton(copySize, SymbolButton::Shape::capsule, this);
    m_copyButton->setObjectName(QStringLiteral("copyTranscript"));
    connect(m_copyButton, &QAbstractButton::clicked, this, &SavedToastView::copyTranscript);
    row->addWidget(m_copyButton);

    m_cameraButton = new SymbolButton(roundSize, SymbolButton::Shape::circle, this);
    m_cameraButton->setObjectName(QStringLiteral("toastCamera"));
    m_cameraButton->setSymbol(QStringLiteral("camera"), buttonSymbolSize, recorderstyle::semibold);
    m_cameraButton->setSymbolColor(brown(0.45));
    m_cameraButton->setFill(sand());
    m_cameraButton->setToolTip(QStringLiteral("Attach screenshot"));
    connect(m_cameraButton, &QAbstractButton::clicked, this, &SavedToastView::openScreenshotPicker);
    row->addWidget(m_cameraButton);

    m_undoButton = new SymbolButton(roundSize, SymbolButton::Shape::circle, this);
    m_undoButton->setObjectName(QStringLiteral("toastUndo"));
    m_undoButton->setSymbol(QStringLiteral("arrow.uturn.backward"), buttonSymbolSize, recorderstyle::bold);
    m_undoButton->setSymbolColor(brown(0.5));
    m_undoButton->setFill(sand());
    m_undoButton->setToolTip(QStringLiteral("Undo save"));
    connect(m_undoButton, &QAbstractButton::clicked, this, &SavedToastView::undo);
    row->addWidget(m_undoButton);

    // The drop shadow is the widget's graphics effect, which recorderstyle::setShadowShown can
    // switch off.
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, qRound(255 * shadowOpacity)));
    shadow->setBlurRadius(shadowRadius);
    shadow->setOffset(0, shadowDrop);
    setGraphicsEffect(shadow);
}

void SavedToastView::apply()
{
    const RecordingState &state = m_model.viewState().recordingState;
    // Only in the saved state is the note retaken from the model; otherwise the toast keeps the
    // note it has.
    if (state.is(RecordingState::Kind::saved))
        m_note = state.note();
    refreshCategoryChip();
    refreshWorkflow();
    refreshCopyButton();
}

void SavedToastView::refreshCategoryChip()
{
    m_categoryChip->setCategory(m_selectedCategory);
    m_categoryChip->setToolTip(QStringLiteral("Category: ") + m_selectedCategory.displayName());
}

void SavedToastView::refreshWorkflow()
{
    const RecorderViewState &state = m_model.viewState();
    const bool hasCapsule = state.activeWorkflowCapsule.has_value();
    m_workflowDivider->setVisible(hasCapsule);
    for (const WorkflowLook &look : workflowLooks) {
        LabelChip *chip = m_workflowChips.at(look.kind);
        chip->setVisible(hasCapsule);
        // An empty selectedWorkflowKind never equals a kind, so with nothing picked every chip
        // shows its colour on a 10% fill; the picked one turns white on its full colour.
        const bool selected = state.selectedWorkflowKind == look.kind;
        const QColor kindColor = recorderstyle::color(look.color);
        chip->setColors(selected ? QColor(Qt::white) : kindColor,
                        selected ? kindColor : recorderstyle::color(look.color, 0.1), m_built ? changeMs : 0);
    }
    const bool hasBrief = hasCapsule && state.activeWorkflowCapsule->generatedBrief.has_value();
    m_briefButton->setVisible(hasBrief);
    // Blue with a 10% fill normally, teal while a copy is being confirmed; symbol and label switch
    // with it.
    const QColor briefColor = m_briefCopyConfirmed ? teal() : recorderstyle::color(u"4f6fb5");
    QColor briefFill = briefColor;
    briefFill.setAlphaF(0.1f);
    m_briefButton->setContent(
        m_briefCopyConfirmed ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"),
        m_briefCopyConfirmed ? QStringLiteral("Brief copied") : QStringLiteral("Copy brief"));
    m_briefButton->setColors(briefColor, briefFill, m_built ? changeMs : 0);
}

void SavedToastView::refreshCopyButton()
{
    m_copyButton->setSymbol(m_copyConfirmed ? QStringLiteral("checkmark")
                                            : QStringLiteral("doc.on.clipboard"),
                            buttonSymbolSize, recorderstyle::bold);
    // Confirmation turns both symbol and fill teal; the plain look is brown on sand.
    m_copyButton->fadeColors(m_copyConfirmed ? teal() : brown(0.7), m_copyConfirmed ? teal(0.12) : sand(),
                             m_built ? changeMs : 0);
    m_copyButton->setToolTip(m_copyConfirmed ? QStringLiteral("Copied transcript")
                                             : QStringLiteral("Copy transcript"));
}

// Called on pointer entry, when either picker opens and when a workflow is picked; which hold to
// ask for is decided afresh on each call.
void SavedToastView::hold()
{
    // After a workflow pick, leaving no longer restarts the wait: unless a picker is open (its
    // closing restarts it), nothing on screen will end this hold.
    if (m_workflowSelected && !pickerOpen())
        m_model.holdSavedDismissForGood();
    else
        m_model.holdSavedDismiss();
}

// Starts the full wait again; pickerClosed and closeScreenshotPicker call it even after a workflow
// pick.
void SavedToastView::restart()
{
    m_model.scheduleSavedDismiss();
}

void SavedToastView::setCategoryPickerShown(bool shown)
{
    if (m_showCategoryPicker == shown)
        return;
    // The flag changes before the popover closes, because closing emits closed, which calls back
    // here and must find the state already set, so pickerClosed runs only once.
    m_showCategoryPicker = shown;
    if (!shown) {
        if (m_categoryPopover)
            m_categoryPopover->close();
        pickerClosed();
    }
}

void SavedToastView::setScreenshotPickerShown(bool shown)
{
    if (m_showingScreenshotPicker == shown)
        return;
    // Same order as for the category picker, for the same reentrant closed signal.
    m_showingScreenshotPicker = shown;
    if (!shown) {
        if (m_screenshotPopover)
            m_screenshotPopover->close();
        pickerClosed();
    }
}

void SavedToastView::pickerClosed()
{
    // As the popup goes, Qt reports the pointer entering whatever lies under it, though it
    // never moved: where it rests now is the start from which a real crossing is told.
    m_pointerInside = rect().contains(mapFromGlobal(QCursor::pos()));
    // The wait restarts even with the pointer resting on the toast; since the pointer counts as
    // inside, it holds again only after leaving and coming back.
    restart();
}

bool SavedToastView::pickerOpen() const
{
    return m_showCategoryPicker || m_showingScreenshotPicker;
}

void SavedToastView::openCategoryPicker()
{
    // Marked open before hold, so hold sees a picker and asks for an ordinary hold even after a
    // workflow pick.
    setCategoryPickerShown(true);
    hold();
    // The picker starts at the toast's current choice and reports a pick through chooseCategory.
    auto *picker = new CategoryPicker(m_model.viewState().customCategories, m_selectedCategory,
                                      CategoryPicker::toastLook(),
                                      [this](const AnyCategory &category) { chooseCategory(category); });
    m_categoryPopover = new RecorderPopover(picker, popoverBackground(), this);
    connect(m_categoryPopover, &RecorderPopover::closed, this, [this] { setCategoryPickerShown(false); });
    // Opens below the chip (arrow on its top edge), or above when the screen has no room below.
    m_categoryPopover->openFor(m_categoryChip, RecorderPopover::ArrowEdge::top, popoverKeepClear());
}

QRect SavedToastView::popoverKeepClear() const
{
    // The toast and what the layout shows beside it (the pill with "Saved" and its hint): the
    // parent's children, which leaves out windows such as the popovers themselves.
    const QWidget *layout = parentWidget();
    // Without a parent only the toast's own rectangle is kept clear.
    if (!layout)
        return QRect(mapToGlobal(QPoint(0, 0)), size());
    // childrenRect is in the parent's coordinates, so it is shifted by the parent's global origin.
    return layout->childrenRect().translated(layout->mapToGlobal(QPoint(0, 0)));
}

void SavedToastView::closeCategoryPicker()
{
    setCategoryPickerShown(false);
}

void SavedToastView::chooseCategory(const AnyCategory &category)
{
    // The chip updates at once, before the model reports the change.
    m_selectedCategory = category;
    refreshCategoryChip();
    m_model.changeSavedNoteCategory(category);
    setCategoryPickerShown(false);
}

void SavedToastView::openScreenshotPicker()
{
    setScreenshotPickerShown(true);
    hold();
    // The picker's own dismiss comes back through closeScreenshotPicker; outside clicks and Escape
    // arrive through the popover's closed signal.
    auto *picker = new ScreenshotModePicker(m_model, [this] { closeScreenshotPicker(); });
    m_screenshotPopover = new RecorderPopover(picker, recorderstyle::color(u"1a1200"), this);
    connect(m_screenshotPopover, &RecorderPopover::closed, this, [this] { setScreenshotPickerShown(false); });
    m_screenshotPopover->openFor(m_cameraButton, RecorderPopover::ArrowEdge::top, popoverKeepClear());
}

void SavedToastView::closeScreenshotPicker()
{
    // The picker's dismiss action: close, then start the wait again.
    setScreenshotPickerShown(false);
    // When the picker was open, pickerClosed has already restarted the wait; this second call
    // starts it anew, and it also runs when the flag was already false.
    restart();
}

void SavedToastView::pickWorkflow(WorkflowKind kind)
{
    // Set before hold and never cleared for the toast's life, so from now on any hold asked for
    // without an open picker is one for good.
    m_workflowSelected = true;
    hold();
    m_model.selectWorkflowKind(kind);
}

void SavedToastView::copyBrief()
{
    // The confirmation lasts confirmationMs; a second click starts another timer, and the first to
    // fire restores the plain look. The timer is bound to this, so it is dropped with the toast.
    m_model.copyWorkflowBrief();
    m_briefCopyConfirmed = true;
    refreshWorkflow();
    QTimer::singleShot(confirmationMs, this, [this] {
        m_briefCopyConfirmed = false;
        refreshWorkflow();
    });
}

void SavedToastView::copyTranscript()
{
    // The note's display text is copied; apply keeps m_note current while the state is saved.
    m_model.copyText(m_note.displayText());
    m_copyConfirmed = true;
    refreshCopyButton();
    QTimer::singleShot(confirmationMs, this, [this] {
        m_copyConfirmed = false;
        refreshCopyButton();
    });
}

void SavedToastView::undo()
{
    // Only the model acts here; the toast changes nothing itself.
    m_model.deleteSavedNote();
}

void SavedToastView::pointerEntered()
{
    hold();
}

void SavedToastView::pointerLeft()
{
    // Leaving restarts the wait only with no picker open and no workflow picked; otherwise the
    // hold stays.
    if (!pickerOpen() && !m_workflowSelected)
        restart();
}

void SavedToastView::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    // Only the pointer coming in from outside holds the wait: not the enter that a closing
    // picker leaves behind, nor one while a picker holds it anyway.
    const bool crossed = !m_pointerInside && !pickerOpen();
    // Set whether or not it crossed, so a further enter without a leave in between holds nothing.
    m_pointerInside = true;
    if (crossed)
        pointerEntered();
}

void SavedToastView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    // Every leave clears the flag, so the next enter counts as a crossing unless a picker is open.
    m_pointerInside = false;
    pointerLeft();
}

void SavedToastView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half the pen width so the outline stays inside the widget; a 44-pixel-high widget
    // gives a 43-high capsule with radius 21.5.
    const QRectF capsule =
        QRectF(rect()).adjusted(outlineWidth / 2, outlineWidth / 2, -outlineWidth / 2, -outlineWidth / 2);
    // Fixed teal outline at 20% on white, not taken from the palette.
    painter.setPen(QPen(teal(0.2), outlineWidth));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
}
