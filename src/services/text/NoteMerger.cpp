/*
 * Builds one combined Note from several. The notes are first sorted oldest first. Their
 * transcripts are joined with lines already seen dropped, their screenshots are pooled and ordered
 * by time, and their source recordings are carried over or made from each note's audio. mergeNotes
 * only computes the value. copyMergedScreenshots copies each screenshot file, block by block and
 * stoppable through a shared flag, under a name built from the new id.
 * removeMergedScreenshotCopies and mergedScreenshotCopiesIn find those files again by the same
 * name prefix. A caller that copies first passes the copies to mergeNotes, which then keeps them
 * in place of its own screenshot list.
 */
#include "services/text/NoteMerger.h"

#include "model/AppPaths.h"
#include "model/PrivateFiles.h"
#include "services/text/RtfReader.h"
#include "services/text/RtfWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// Counts LF, CR, vertical tab, form feed, NEL and U+2028/U+2029 as line ends, so "\r\n" yields an
// empty line between its two characters, which newLinesBlock then skips.
bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return u == '\n' || u == '\r' || u == 0x0b || u == 0x0c || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// What the names of a combined note's screenshot copies start with.
QString copyNamePrefix(const QUuid &newId)
{
    // Upper case without braces always gives 36 characters before "-combined-";
    // mergedScreenshotCopiesIn depends on that fixed length to rebuild and compare the prefix.
    return newId.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral("-combined-");
}

// The block a copy reads and writes at a time: a stop asked for mid-file waits for one block.
constexpr qint64 copyBlockSize = qint64(1) << 20;

// A copy written under its own name a block at a time, owner-only from its first byte:
// QFile::copy cannot be stopped, and goes by a temporary name that nothing of ours would know
// to remove after a crash. A copy that fails or is stopped takes its file with it.
bool copyFile(const QString &source, const QString &destination, const std::atomic_bool *cancelled,
              QString *why)
{
    // An unreadable source fails before any destination file exists, so there is nothing to remove
    // on this path.
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        *why = in.errorString();
        return false;
    }
    QFile out(destination);
    // NewOnly: a link someone put in the copy's place meanwhile is never followed.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        *why = out.errorString();
        return false;
    }
    // Every failure after the destination is opened returns through here, so a partial copy is
    // closed and deleted rather than left behind.
    const auto fail = [&](const QString &reason) {
        *why = reason;
        out.close();
        QFile::remove(destination);
        return false;
    };
    // One buffer is reused for all blocks; the stop flag is checked before each read, so a stop
    // costs at most one block (1 MiB) of further work.
    QByteArray block(copyBlockSize, Qt::Uninitialized);
    for (;;) {
        if (cancelled && cancelled->load())
            return fail(QStringLiteral("the copy was stopped"));
        const qint64 read = in.read(block.data(), copyBlockSize);
        if (read < 0)
            return fail(in.errorString());
        if (read == 0)
            break;
        // A short write counts as a failure just like an error.
        if (out.write(block.constData(), read) != read)
            return fail(out.errorString());
    }
    // Flushing and closing can still report write errors, so success is only returned after both
    // are checked.
    if (!out.flush())
        return fail(out.errorString());
    out.close();
    if (out.error() != QFileDevice::NoError)
        return fail(out.errorString());
    return true;
}

// The cleaned transcript when one exists, otherwise the raw one.
QString storedText(const Note &note)
{
    return note.transcriptClean.isEmpty() ? note.transcriptRaw : note.transcriptClean;
}

// A note's lines not said before (ignoring case and surrounding space), joined with "\n".
QString newLinesBlock(const QString &text, QSet<QString> &seen)
{
    QStringList kept;
    qsizetype start = 0;
    // The loop runs one past the end so the last line is handled even without a trailing break.
    // Example: "Hi\r\nhi\nBye" gives "Hi", an empty line, "hi" and "Bye"; the empty line is
    // skipped and "hi" matches the key of "Hi", so the result is "Hi\nBye".
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isLineBreak(text[i]))
            continue;
        const QString line = QStringView(text).mid(start, i - start).trimmed().toString();
        start = i + 1;
        if (line.isEmpty())
            continue;
        // `seen` is shared by the caller across notes, so a line already kept from an earlier note
        // is dropped from later ones as well.
        const QString key = line.toLower();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        kept.append(line);
    }
    return kept.join(QLatin1Char('\n'));
}

QString pathOf(const QUrl &url)
{
    // URLs that are not local files fall back to their decoded path, so sorting and copying still
    // get a path string.
    return url.isLocalFile() ? url.toLocalFile() : url.path(QUrl::FullyDecoded);
}

void setError(QString *error, const QString &message)
{
    if (error)
        *error = message;
}

// Text order by code point; UTF-16 units put characters beyond the Basic Multilingual
// Plane before U+E000..U+FFFF.
bool inCodePointOrder(const QString &a, const QString &b)
{
    // Comparing UCS-4 values treats a surrogate pair as one code point. Example: U+1F600 is D83D
    // DE00 in UTF-16 and would sort before U+E000, but as code points 0x1F600 sorts after 0xE000.
    const QList<uint> left = a.toUcs4();
    const QList<uint> right = b.toUcs4();
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
}

} // namespace

void sortNotesByCreatedAt(QList<Note> &notes)
{
    // The sort is stable, so notes with equal createdAt keep the caller's order.
    std::stable_sort(notes.begin(), notes.end(),
                     [](const Note &a, const Note &b) { return a.createdAt < b.createdAt; });
}

void sortScreenshotsByTime(QList<NoteScreenshot> &screenshots)
{
    // NaN timestamps sort last, so the order stays a strict weak ordering.
    const auto key = [](const NoteScreenshot &s) { return std::isnan(s.timestamp) ? INFINITY : s.timestamp; };
    std::stable_sort(screenshots.begin(), screenshots.end(),
                     [&](const NoteScreenshot &a, const NoteScreenshot &b) {
                         const double ka = key(a);
                         const double kb = key(b);
                         // Example: timestamps 2.0, NaN and +infinity order as 2.0, +infinity,
                         // NaN. The NaN and +infinity keys tie, and this check puts the real
                         // infinity first.
                         if (ka != kb)
                             return ka < kb;
                         if (std::isnan(a.timestamp) != std::isnan(b.timestamp))
                             return !std::isnan(a.timestamp);
                         // Equal times fall back to the path. Equal paths keep their pooled order
                         // because the sort is stable.
                         return inCodePointOrder(pathOf(a.imageURL), pathOf(b.imageURL));
                     });
}

// Expects notes already in the wanted order and joins each note's new lines as one block, with a
// blank line between blocks.
QString mergedTranscript(const QList<Note> &notes)
{
    QSet<QString> seen;
    QStringList blocks;
    for (const Note &note : notes) {
        const QString block = newLinesBlock(storedText(note), seen);
        if (!block.isEmpty())
            blocks.append(block);
    }
    return blocks.join(QStringLiteral("\n\n"));
}

RichTextDocument attributedTranscript(const Note &note)
{
    // Stored RTF is used when it parses; unreadable or missing RTF falls back to the plain
    // transcript in the body format.
    if (note.formattedTranscriptData) {
        if (std::optional<RichTextDocument> document = RtfReader::read(*note.formattedTranscriptData))
            return *document;
    }
    return RichTextDocument::fromPlainText(storedText(note), RichTextFormat{});
}

// Sorts on its own, unlike mergedTranscript, and dedupes the plain text of each note's formatted
// transcript with its own `seen` set.
RichTextDocument mergedFormattedTranscript(const QList<Note> &notes)
{
    QList<Note> sorted = notes;
    sortNotesByCreatedAt(sorted);
    QSet<QString> seen;
    QStringList blocks;
    for (const Note &note : sorted) {
        const QString block = newLinesBlock(attributedTranscript(note).toPlainText(), seen);
        if (!block.isEmpty())
            blocks.append(block);
    }
    // Only the text is carried over, in the body font; the sources' own formatting is not.
    if (blocks.isEmpty())
        return RichTextDocument();
    return RichTextDocument::fromPlainText(blocks.join(QStringLiteral("\n\n")), RichTextFormat{});
}

std::optional<QByteArray> rtfData(const RichTextDocument &document)
{
    // An empty document gives no RTF at all rather than an RTF file with nothing in it.
    if (document.isEmpty())
        return std::nullopt;
    return RtfWriter::write(document);
}

QList<NoteScreenshot> mergedScreenshots(const QList<Note> &notes, const QUuid &newId)
{
    QList<NoteScreenshot> screenshots;
    for (const Note &note : notes)
        screenshots.append(note.screenshots);
    sortScreenshotsByTime(screenshots);
    for (NoteScreenshot &screenshot : screenshots)
        screenshot.noteID = newId;
    return screenshots;
}

QList<NoteSourceRecording> mergedSourceRecordings(const QList<Note> &notes)
{
    QList<NoteSourceRecording> recordings;
    for (const Note &note : notes) {
        // Notes with neither source recordings nor audio add nothing.
        if (!note.sourceRecordings.isEmpty()) {
            // A combined note passes on its own sources, not itself.
            recordings.append(note.sourceRecordings);
        } else if (note.audioURL) {
            NoteSourceRecording recording;
            // Each recording made from a plain note gets a fresh id, so calling this twice gives
            // different ids.
            recording.id = QUuid::createUuid();
            recording.sourceNoteID = note.id;
            recording.title = note.title;
            recording.createdAt = note.createdAt;
            recording.durationSeconds = note.durationSeconds;
            recording.audioURL = *note.audioURL;
            recording.transcriptPreview = storedText(note);
            recordings.append(recording);
        }
    }
    return recordings;
}

std::optional<Note> mergeNotes(const QList<Note> &notes, const QUuid &newId,
                               const std::optional<QString> &title,
                               const std::optional<QList<NoteScreenshot>> &screenshots,
                               const std::optional<QList<NoteSourceRecording>> &sourceRecordings)
{
    // Sorting happens before the empty check, and every step below uses the sorted list, so
    // "earliest" is the oldest note.
    QList<Note> sorted = notes;
    sortNotesByCreatedAt(sorted);
    if (sorted.isEmpty())
        return std::nullopt;
    const Note &earliest = sorted.first();

    Note merged;
    merged.id = newId;
    // The combined note is dated now, not by its oldest source; its duration is the sum of all
    // sources.
    merged.createdAt = QDateTime::currentDateTimeUtc();
    for (const Note &note : sorted)
        merged.durationSeconds += note.durationSeconds;
    // A title that is blank after trimming leaves the Note's default title.
    if (title) {
        const QString trimmed = title->trimmed();
        if (!trimmed.isEmpty())
            merged.title = trimmed;
    }
    merged.transcriptRaw = mergedTranscript(sorted);
    // The clean transcript copies the raw one, since the merged text is already deduplicated.
    merged.transcriptClean = merged.transcriptRaw;
    merged.formattedTranscriptData = rtfData(mergedFormattedTranscript(sorted));
    merged.category = earliest.category;
    merged.categoryConfidence = earliest.categoryConfidence;
    // Category values come from the earliest note, but the source is always marked as
    // user-overridden.
    merged.categorySource = CategorySource::userOverridden;
    merged.customCategoryId = earliest.customCategoryId;
    merged.captureContext = earliest.captureContext;
    merged.screenshots = screenshots ? *screenshots : mergedScreenshots(sorted, newId);
    // Even screenshots the caller supplies are re-pointed at the new id.
    for (NoteScreenshot &screenshot : merged.screenshots)
        screenshot.noteID = newId;
    merged.sourceRecordings = sourceRecordings ? *sourceRecordings : mergedSourceRecordings(sorted);
    merged.userId = earliest.userId;
    merged.templateId = earliest.templateId;
    return merged;
}

std::optional<QList<NoteScreenshot>> copyMergedScreenshots(const QList<Note> &notes, const QUuid &newId,
                                                           QString *error, const std::atomic_bool *cancelled)
{
    QList<Note> sorted = notes;
    // Sorting the same way as mergeNotes keeps each copy's position equal to its place in the
    // merged order.
    sortNotesByCreatedAt(sorted);
    const QList<NoteScreenshot> screenshots = mergedScreenshots(sorted, newId);
    // No screenshots means an empty list, and no folder is created.
    if (screenshots.isEmpty())
        return QList<NoteScreenshot>();

    const QString folder = AppPaths::screenshotsDirectory();
    // The parent folder is made before the screenshots folder itself.
    if (!PrivateFiles::makeFolder(QFileInfo(folder).absolutePath()) || !PrivateFiles::makeFolder(folder)) {
        setError(error, QStringLiteral("Could not create the folder %1.").arg(folder));
        return std::nullopt;
    }
    QList<NoteScreenshot> copies;
    copies.reserve(screenshots.size());
    for (qsizetype position = 0; position < screenshots.size(); ++position) {
        // The position passed in is the index in the merged order, which ends up in the copy's
        // file name.
        std::optional<NoteScreenshot> copy = copyScreenshotForMergedNote(int(position), screenshots[position],
                                                                         folder, newId, error, cancelled);
        if (!copy)
            return std::nullopt;
        copies.append(*copy);
    }
    return copies;
}

std::optional<NoteScreenshot> copyScreenshotForMergedNote(int position, const NoteScreenshot &screenshot,
                                                          const QString &destinationFolder,
                                                          const QUuid &newId, QString *error,
                                                          const std::atomic_bool *cancelled)
{
    const QString source = pathOf(screenshot.imageURL);
    const QFileInfo sourceInfo(source);
    // A leading dot starts a hidden name, not an extension.
    QString extension =
        sourceInfo.completeBaseName().isEmpty() && sourceInfo.fileName().count(QLatin1Char('.')) == 1
        ? QString()
        : sourceInfo.suffix();
    if (extension.isEmpty())
        extension = QStringLiteral("png");
    const QString name = copyNamePrefix(newId) + QString::number(position) + QLatin1Char('.') + extension;
    const QString destination = QDir(destinationFolder).filePath(name);

    // copyFile opens with NewOnly, so anything already at the name must go first; isSymLink also
    // catches a link whose target is gone, which exists() reports as absent.
    if (QFileInfo::exists(destination) || QFileInfo(destination).isSymLink()) {
        QFile existing(destination);
        if (!existing.remove()) {
            setError(error,
                     QStringLiteral("Could not replace %1: %2").arg(destination, existing.errorString()));
            return std::nullopt;
        }
    }
    QString why;
    // An empty source path is reported with the URL's own text, since there is no path to show.
    if (source.isEmpty() || !copyFile(source, destination, cancelled, &why)) {
        setError(error,
                 QStringLiteral("Could not copy %1: %2")
                     .arg(source.isEmpty() ? screenshot.imageURL.toString() : source, why));
        return std::nullopt;
    }

    NoteScreenshot copy;
    // The copy gets a fresh id and keeps only the timestamp of the original.
    copy.id = QUuid::createUuid();
    copy.noteID = newId;
    copy.imageURL = QUrl::fromLocalFile(destination);
    copy.timestamp = screenshot.timestamp;
    return copy;
}

void removeMergedScreenshotCopies(const QUuid &newId)
{
    QDir folder(AppPaths::screenshotsDirectory());
    // Hidden and system files are matched too. Files are removed one at a time, and a file that
    // cannot be removed stays.
    const QStringList copies = folder.entryList({copyNamePrefix(newId) + QLatin1Char('*')},
                                                QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &copy : copies)
        folder.remove(copy);
}

QList<MergedScreenshotCopy> mergedScreenshotCopiesIn(const QString &folder)
{
    // The length of a brace-less UUID string.
    constexpr qsizetype idLength = 36;
    const QString marker = QStringLiteral("-combined-");
    // True only for non-empty ASCII text: digits only, or digits and letters when `digitsOnly` is
    // false.
    const auto plainText = [](QStringView text, bool digitsOnly) {
        if (text.isEmpty())
            return false;
        return std::all_of(text.begin(), text.end(), [digitsOnly](QChar c) {
            return (c >= u'0' && c <= u'9') ||
                (!digitsOnly && ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')));
        });
    };
    QList<MergedScreenshotCopy> copies;
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("*-combined-*")},
                                            QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString &name : names) {
        const QUuid id = QUuid::fromString(QStringView(name).left(idLength));
        // The name must begin with an id that parses and with exactly the upper-case prefix
        // rebuilt from it, so lower-case ids are rejected.
        if (id.isNull() || copyNamePrefix(id) != name.left(idLength + marker.size()))
            continue;
        const QStringView rest = QStringView(name).mid(idLength + marker.size());
        // The first dot splits the position from the extension. "<ID>-combined-3.png" is accepted;
        // "<ID>-combined-3.tar.gz" and "<ID>-combined-3 copy.png" are not.
        const qsizetype dot = rest.indexOf(u'.');
        if (dot < 0 || !plainText(rest.left(dot), true) || !plainText(rest.mid(dot + 1), false))
            continue;
        copies.append({dir.filePath(name), id});
    }
    return copies;
}
