#pragma once

#include "model/Template.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

class KitLabel;
class PaintedButton;
class QListWidget;
class QStackedWidget;
class RunningApplications;
class TemplateEditorView;
class TemplateListRow;
class TemplateStore;

// The templates: a list of the built-in and the user's own ("Custom") templates beside the
// editor of the selected one. New templates come from the plus button; each row's menu
// clones, deletes or restores. Follows the store's list as each change reloads it.
class TemplatesPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int listWidth = 240;
    static constexpr int listMinimumWidth = 160;
    static constexpr int minimumHeight = 420;

    explicit TemplatesPanel(TemplateStore &store, QWidget *parent = nullptr);

    static QList<Template> builtInList(const QList<Template> &templates);
    static QList<Template> customList(const QList<Template> &templates);

    std::optional<QUuid> selectedTemplateID() const { return m_selectedTemplateID; }
    void setSelectedTemplateID(const std::optional<QUuid> &id);
    // Saves a new custom template and selects it (also when the save failed).
    void createTemplate();

    // The list's section titles and rows in order, for the holder's tests.
    QStringList listTexts() const;
    TemplateListRow *row(const QUuid &id) const;
    // The editor, none while the placeholder is shown.
    TemplateEditorView *editor() const;
    bool isPlaceholderShown() const;
    PaintedButton *newTemplateButton() const { return m_newButton; }
    QListWidget *list() const { return m_list; }
    // The desktop-entry folders the editor's application picker reads.
    void setApplicationFolders(const QStringList &folders);
    // Where the application picker finds the running applications; may be null.
    void setRunningApplications(RunningApplications *running);
    // The background's corner radius, to sit inside a rounded card (0: square).
    void setCornerRadius(qreal radius)
    {
        m_cornerRadius = radius;
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyListColors();
    void rebuildList();
    void addSection(const QString &title, const QList<Template> &templates);
    void showSelection();

    TemplateStore &m_store;
    std::optional<QUuid> m_selectedTemplateID;
    PaintedButton *m_newButton;
    QListWidget *m_list;
    QStackedWidget *m_detail;
    QWidget *m_placeholder;
    QPointer<TemplateEditorView> m_editor;
    QStringList m_applicationFolders;
    RunningApplications *m_runningApplications = nullptr;
    qreal m_cornerRadius = 0;
    bool m_rebuilding = false;
};
