#pragma once

#include "model/Template.h"

#include <QWidget>

class KitLabel;
class SymbolView;
class TemplateStore;

// One template in the templates panel's list: its kind of body, its name and, when it is
// inactive, a mark. Its context menu clones it, and deletes a custom template or restores a
// built-in one to its factory version.
class TemplateListRow : public QWidget
{
    Q_OBJECT

public:
    TemplateListRow(TemplateStore &store, const Template &tmpl, QWidget *parent = nullptr);

    Template templateValue() const { return m_template; }
    // The context menu's item texts, in order.
    QStringList menuItems() const;
    // Runs the context menu item with that text.
    void runMenuItem(const QString &text);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    TemplateStore &m_store;
    Template m_template;
};
