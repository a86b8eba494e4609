#pragma once

#include "model/CustomCategory.h"
#include "model/Note.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// One note as a Markdown file: a heading with its date, its text, and its category and
// duration below a rule.
namespace MarkdownExport {

// "note-", the creation date in UTC as year-month-day, ".md".
QString suggestedFileName(const QDateTime &createdAt);
QString render(const Note &note, const QList<CustomCategory> &customCategories);
// Writes the text as UTF-8 in one step (a failure leaves no partial file), away from the
// main thread. Returns the failure's description, or nothing when the file was written.
QCoro::Task<std::optional<QString>> write(QString path, QString text);

} // namespace MarkdownExport
