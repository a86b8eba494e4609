/*
 * Builds the Markdown for one note and a file name from its creation date, then writes the text on
 * a worker thread. render joins a heading with the short date, the note's display text, a
 * horizontal rule, and a category and duration block whose first line ends in two blanks, a
 * Markdown line break. write hands the work to QtConcurrent and resumes the coroutine with the
 * outcome.
 */
#include "views/detail/MarkdownExport.h"

#include "views/common/DateText.h"
#include "views/common/Duration.h"

#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace MarkdownExport {

QString suggestedFileName(const QDateTime &createdAt)
{
    // The date is taken in UTC, so a note made late in the local day may be named after the next
    // day.
    return QStringLiteral("note-") + createdAt.toUTC().date().toString(Qt::ISODate) + QStringLiteral(".md");
}

QString render(const Note &note, const QList<CustomCategory> &customCategories)
{
    return QStringLiteral("# Note \u2014 ") + DateText::abbreviatedDateShortTime(note.createdAt) +
        QStringLiteral("\n\n") + note.displayText() + QStringLiteral("\n\n---\n\n") +
        QStringLiteral("**Category:** ") + note.resolvedCategory(customCategories).displayName() +
        QStringLiteral("  \n**Duration:** ") + formatDuration(note.durationSeconds) + QStringLiteral("\n");
}

QCoro::Task<std::optional<QString>> write(QString path, QString text)
{
    QFuture<std::optional<QString>> writing = QtConcurrent::run([path, text]() -> std::optional<QString> {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return file.errorString();
        const QByteArray bytes = text.toUtf8();
        if (file.write(bytes) != bytes.size())
            return file.errorString();
        if (!file.commit())
            return file.errorString();
        return std::nullopt;
    });
    std::optional<QString> failure = co_await writing;
    co_return failure;
}

} // namespace MarkdownExport
