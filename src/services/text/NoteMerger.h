#pragma once

#include "model/Note.h"
#include "model/NoteScreenshot.h"
#include "model/NoteSourceRecording.h"
#include "services/text/RichTextDocument.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <atomic>
#include <optional>

// Combining several notes into one: the combined Note value, and copies of the sources'
// screenshot files under the combined note's own names. Saving the new note and deleting the
// old ones belong to the caller.

// The combined note, or none for an empty list. Touches no file. The copied screenshots of
// copyMergedScreenshots are passed as `screenshots`.
std::optional<Note>
mergeNotes(const QList<Note> &notes, const QUuid &newId, const std::optional<QString> &title = std::nullopt,
           const std::optional<QList<NoteScreenshot>> &screenshots = std::nullopt,
           const std::optional<QList<NoteSourceRecording>> &sourceRecordings = std::nullopt);

// Copies every screenshot file of the notes, in merged order, into the screenshots folder as
// "<NEW-ID>-combined-<position>.<extension>". On the first failure returns none with the file
// system's message in `error`; files copied before it stay. Once `cancelled` is set (from
// any thread) the copy stops within a block of the file and returns none; the file it was
// writing goes.
std::optional<QList<NoteScreenshot>> copyMergedScreenshots(const QList<Note> &notes, const QUuid &newId,
                                                           QString *error = nullptr,
                                                           const std::atomic_bool *cancelled = nullptr);
// Removes every screenshot copy made for the combined note `newId`: none is any use once its
// note was not stored. The new identifier names only that note's copies.
void removeMergedScreenshotCopies(const QUuid &newId);
std::optional<NoteScreenshot> copyScreenshotForMergedNote(int position, const NoteScreenshot &screenshot,
                                                          const QString &destinationFolder,
                                                          const QUuid &newId, QString *error = nullptr,
                                                          const std::atomic_bool *cancelled = nullptr);
// A screenshot copy in `folder` that a combine made (a plain file named as copyMergedScreenshots
// names them; never a link), with the combined note it was made for.
struct MergedScreenshotCopy
{
    QString path;
    QUuid noteID;
};
// The copies in the folder whose names need no escaping where notes store paths and URLs, so
// that a look for the name among the stored notes finds every note that points at the file.
QList<MergedScreenshotCopy> mergedScreenshotCopiesIn(const QString &folder);

// Oldest first; notes with equal times keep their order.
void sortNotesByCreatedAt(QList<Note> &notes);
// Smallest timestamp first; equal timestamps by the file path, in ascending text order.
void sortScreenshotsByTime(QList<NoteScreenshot> &screenshots);

// The steps of mergeNotes.
QString mergedTranscript(const QList<Note> &notes);
RichTextDocument attributedTranscript(const Note &note);
RichTextDocument mergedFormattedTranscript(const QList<Note> &notes);
QList<NoteScreenshot> mergedScreenshots(const QList<Note> &notes, const QUuid &newId);
QList<NoteSourceRecording> mergedSourceRecordings(const QList<Note> &notes);
std::optional<QByteArray> rtfData(const RichTextDocument &document);
