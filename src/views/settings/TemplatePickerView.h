#pragma once

#include "model/Template.h"

#include <QWidget>

#include <optional>

class AppState;
class QLineEdit;
class QVBoxLayout;
class TemplateStore;

// A compact, searchable list of the active templates in fixed dark colours. The template of
// the current capture carries a check mark; a click hands the template to the holder through
// picked() and changes nothing else.
class TemplatePickerView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int pickerWidth = 240;
    static constexpr int maximumListHeight = 280;

    // Follows the store's list and the template set with setActiveTemplate().
    explicit TemplatePickerView(TemplateStore &store, QWidget *parent = nullptr);
    // Follows the application's store and its active template.
    explicit TemplatePickerView(AppState &appState, QWidget *parent = nullptr);

    // The enabled templates whose name contains the query (trimmed of spaces and tabs),
    // ignoring case, in the store's order.
    static QList<Template> filteredTemplates(const QList<Template> &templates, const QString &query);

    void setActiveTemplate(const std::optional<Template> &active);
    QLineEdit *searchField() const { return m_search; }
    // The names listed, in order, and the one carrying the check mark (empty when none).
    QStringList listedNames() const;
    QString checkedName() const;
    // Clicks the row of the template with that id, as the user would.
    bool clickTemplate(const QUuid &id);

Q_SIGNALS:
    void picked(const Template &tmpl);

private:
    void rebuild();

    TemplateStore &m_store;
    std::optional<Template> m_active;
    QLineEdit *m_search;
    QWidget *m_rows;
    QVBoxLayout *m_rowsLayout;
};
