#pragma once

#include "model/DetectedContext.h"
#include "model/Template.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

class Database;

// The templates in the database and in a published list ordered by sortOrder, then name.
// Also answers which template applies to an application and its window title.
//
// Errors: the constructor and the asynchronous operations throw DatabaseError (out of the
// awaited task); the list then keeps its previous value. The look-ups never fail.
class TemplateStore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<Template> templates READ templates NOTIFY templatesChanged)

public:
    // With seedBuiltIns, inserts the missing built-ins and refreshes the factory fields of
    // the built-in rows, blocking the caller; a failure names the file. When the file's
    // writes are refused as damaged, the stored templates are kept as they are. The list
    // stays empty until reloadTemplates().
    TemplateStore(std::shared_ptr<Database> database, bool seedBuiltIns, QObject *parent = nullptr);

    QList<Template> templates() const { return m_templates; }

    QCoro::Task<> reloadTemplates();
    // Stamps updatedAt on its own copy, inserts or overwrites the row, then reloads.
    QCoro::Task<> saveTemplate(Template t);
    // Deletes the row (built-ins too; seeding brings them back at the next start), reloads.
    QCoro::Task<> deleteTemplate(QUuid id);
    // Saves a copy named "<name> (Copy)" with a fresh id, not built in; returns it.
    QCoro::Task<Template> duplicateTemplate(Template t);
    // Saves the factory version of a built-in; does nothing for other templates.
    QCoro::Task<> restoreBuiltInDefaults(Template t);

    std::optional<Template> templateByID(const QUuid &id) const;
    // All window-title patterns of one choice run within this time together; a pattern still
    // running when it is spent matches nothing, so user patterns that backtrack without end
    // cannot hold up a recording.
    static constexpr std::chrono::milliseconds patternBudget{100};

    // The first enabled template (by sortOrder, then name) whose trigger ids contain the
    // context's application id (or one of its other ids) and whose non-blank window-title pattern matches the
    // title (ICU, ignoring case, anywhere); else resolveTemplate(defaultTemplateID). An invalid pattern
    // matches nothing.
    Template matchingTemplate(const DetectedContext &context,
                              const std::optional<QUuid> &defaultTemplateID) const;
    // The same choice over the list as it is now, made on a worker thread: the patterns may
    // take up to patternBudget, which the main thread must not wait for.
    QFuture<Template> matchingTemplateInBackground(const DetectedContext &context,
                                                   const std::optional<QUuid> &defaultTemplateID) const;
    // The enabled template with that id, else the stored "Generic Clean", else its factory
    // copy, else a bare "{{content}}" template that is never stored.
    Template resolveTemplate(const std::optional<QUuid> &id) const;

Q_SIGNALS:
    void templatesChanged();

private:
    void seedAndRefreshBuiltIns();
    // Safe on any thread: it reads only its arguments.
    static Template chooseTemplate(const QList<Template> &templates, const DetectedContext &context,
                                   const Template &fallback);

    std::shared_ptr<Database> m_database;
    QList<Template> m_templates;
};
