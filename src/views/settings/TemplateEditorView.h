#pragma once

#include "model/Template.h"
#include "views/settings/InstalledApplications.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QWidget>

class AppPickerSheet;
class ChipGrid;
class KitLabel;
class PaintedButton;
class QAbstractButton;
class QLineEdit;
class QPlainTextEdit;
class RunningApplications;
class SegmentedPicker;
class TemplateStore;

// Edits one template in a private draft: name, output format, the applications that pick it,
// an optional window-title pattern, the body and whether it is active. Nothing is stored
// until "Save", which hands the draft to the template store.
class TemplateEditorView : public QWidget
{
    Q_OBJECT

public:
    TemplateEditorView(TemplateStore &store, const Template &tmpl, QWidget *parent = nullptr);

    static QString styleDescription(CleanupStyle style);

    // The holder passes each new value of the shown template; a different template (another
    // id) replaces the draft and drops unsaved edits.
    void setTemplate(const Template &tmpl);
    Template storedTemplate() const { return m_template; }
    Template draft() const { return m_draft; }
    bool isSaveEnabled() const;
    void save();

    // The folders the application picker and the chips read desktop entries from.
    void setApplicationFolders(const QStringList &folders);
    // Where the picker and the chips find the running applications; may be null.
    void setRunningApplications(RunningApplications *running);

    void setWindowPattern(const QString &text);
    // Removes the application of the id: every id of the draft that names the same one.
    void removeTriggerApp(const QString &bundleID);
    // Opens the application picker; its changes go straight into the draft.
    AppPickerSheet *openAppPicker();

    // The controls, for the holder's tests.
    QLineEdit *nameField() const { return m_nameField; }
    SegmentedPicker *formatPicker() const { return m_formatPicker; }
    QString formatDescription() const;
    ChipGrid *chips() const { return m_chips; }
    PaintedButton *addAppsButton() const { return m_addApps; }
    QWidget *windowPatternSection() const { return m_windowSection; }
    QLineEdit *windowPatternField() const { return m_windowField; }
    PaintedButton *advancedToggle() const { return m_advancedToggle; }
    bool isAdvancedShown() const { return m_showAdvanced; }
    QPlainTextEdit *bodyEditor() const { return m_bodyEditor; }
    QString slotLineText() const;
    bool isSlotLineShown() const;
    QAbstractButton *activeToggle() const { return m_activeToggle; }
    PaintedButton *saveButton() const { return m_saveButton; }

Q_SIGNALS:
    void draftChanged();

private:
    QWidget *makeContent();
    QWidget *makeOutputFormat(QWidget *parent);
    QWidget *makeTriggerApps(QWidget *parent);
    QWidget *makeWindowPattern(QWidget *parent);
    QWidget *makeAdvanced(QWidget *parent);
    QWidget *makeActiveRow(QWidget *parent);
    void applyFieldColors();
    void resetDraft();
    void setAdvancedShown(bool shown);
    void loadApplicationNames();
    // Shows the draft in the controls that depend on more than their own edit.
    void refresh();
    void refreshChips();

    TemplateStore &m_store;
    Template m_template;
    Template m_draft;
    QStringList m_chipsShownFor; // the draft's ids when the chips were last built
    QString m_windowContains;
    bool m_showAdvanced = false;
    QStringList m_applicationFolders;
    RunningApplications *m_runningApplications = nullptr;
    QList<InstalledApplications::Entry> m_applicationNames;
    QFutureWatcher<QList<InstalledApplications::Entry>> m_namesScan;
    QPointer<AppPickerSheet> m_picker;

    QLineEdit *m_nameField = nullptr;
    SegmentedPicker *m_formatPicker = nullptr;
    KitLabel *m_formatDescription = nullptr;
    ChipGrid *m_chips = nullptr;
    PaintedButton *m_addApps = nullptr;
    QWidget *m_windowSection = nullptr;
    QLineEdit *m_windowField = nullptr;
    PaintedButton *m_advancedToggle = nullptr;
    QWidget *m_advancedContent = nullptr;
    QPlainTextEdit *m_bodyEditor = nullptr;
    KitLabel *m_slotLine = nullptr;
    QAbstractButton *m_activeToggle = nullptr;
    PaintedButton *m_saveButton = nullptr;
};
