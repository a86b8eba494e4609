/*
 * Shows one template as a row widget with three parts: a symbol for whether its body has slots,
 * its name on one line, and a faded inactive mark when the template is disabled. The row keeps a
 * copy of the template as it was when built. The context menu is built fresh on each right click
 * from menuItems(), and each action calls runMenuItem() with its own text. runMenuItem() sends the
 * matching store call through ignoringFailure(), so a failed clone, delete or restore leaves the
 * row as it is.
 */
#include "views/settings/TemplateListRow.h"

#include "storage/TemplateStore.h"
#include "views/common/KitLabel.h"
#include "views/common/SymbolView.h"
#include "views/common/ViewColors.h"
#include "views/common/ViewFont.h"
#include "views/settings/IgnoringFailure.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>

namespace {

constexpr int rowSpacing = 8;
constexpr qreal kindSymbolSize = 11;
constexpr qreal nameSize = 13;
constexpr qreal inactiveSymbolSize = 9;
constexpr qreal tertiaryOpacity = 0.6;

const QString cloneText = QStringLiteral("Clone");
const QString deleteText = QStringLiteral("Delete");
const QString restoreText = QStringLiteral("Restore built-in defaults");

} // namespace

TemplateListRow::TemplateListRow(TemplateStore &store, const Template &tmpl, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_template(tmpl)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(rowSpacing);
    // An empty slotOrder picks the plain-text symbol; any slots pick the rich-text one.
    row->addWidget(new SymbolView(tmpl.slotOrder.isEmpty() ? QStringLiteral("doc.plaintext")
                                                           : QStringLiteral("doc.richtext"),
                                  kindSymbolSize, ViewColors::secondaryText, 0, this));
    auto *name = new KitLabel(tmpl.name, ViewFont::font(nameSize), ViewColors::primaryText, this);
    // Plain text, so a name containing angle brackets is shown as typed and never read as markup.
    name->setTextFormat(Qt::PlainText);
    name->setMaximumLines(1);
    row->addWidget(name, 1);
    if (!tmpl.isEnabled) {
        auto *inactive = new SymbolView(QStringLiteral("circle.slash"), inactiveSymbolSize,
                                        ViewColors::secondaryText, 0, this);
        inactive->setColor(ViewColors::secondaryText, tertiaryOpacity);
        inactive->setToolTip(QStringLiteral("Inactive"));
        row->addWidget(inactive);
    }
    // Keeps the row itself receiving mouse events, so a right press over it reaches
    // contextMenuEvent().
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

QStringList TemplateListRow::menuItems() const
{
    // Always two items, Clone first: a built-in template gets Clone and Restore, a custom one gets
    // Clone and Delete.
    return {cloneText, m_template.isBuiltIn ? restoreText : deleteText};
}

void TemplateListRow::runMenuItem(const QString &text)
{
    // Each runs by itself with the row's template as it was drawn; a failure changes nothing.
    if (text == cloneText)
        ignoringFailure(m_store.duplicateTemplate(m_template));
    else if (text == deleteText && !m_template.isBuiltIn)
        ignoringFailure(m_store.deleteTemplate(m_template.id));
    else if (text == restoreText && m_template.isBuiltIn)
        ignoringFailure(m_store.restoreBuiltInDefaults(m_template));
}

void TemplateListRow::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    for (const QString &item : menuItems()) {
        QAction *action = menu.addAction(item);
        // The item text is captured by value, so each action runs the command it was labelled
        // with.
        connect(action, &QAction::triggered, this, [this, item] { runMenuItem(item); });
    }
    // exec() blocks until the menu closes; a chosen action's slot runs inside it, before the stack
    // menu is destroyed.
    menu.exec(event->globalPos());
}
