/*
 * Exercises the note-merging helpers. mergeNotes builds one Note from several, orders them oldest
 * first and takes copied fields such as category from the earliest. mergedTranscript joins
 * transcripts and drops repeated lines. sortScreenshotsByTime and sortNotesByCreatedAt fix the
 * orders, and copyMergedScreenshots copies screenshots into the screenshots folder under names
 * built from the merged note's id. Notes are stamped from a fixed UTC base plus minutes, so the
 * minute argument alone controls their order. The fixture redirects XDG_DATA_HOME so copies and
 * failures happen inside a temporary directory.
 */
#include "services/text/NoteMerger.h"

#include "model/AppPaths.h"
#include "services/text/RtfReader.h"
#include "services/text/RtfWriter.h"

#include "TestPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A fixed UTC base keeps ordering independent of the clock; at(10) is ten minutes after at(0).
QDateTime at(int minutes)
{
    return QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC).addSecs(minutes * 60);
}

// The raw transcript defaults to the clean one, so a test sets raw only when it must differ, as in
// the fallback case.
Note note(int minutes, const QString &clean, const QString &raw = QString())
{
    Note n;
    n.id = QUuid::createUuid();
    n.createdAt = at(minutes);
    n.transcriptClean = clean;
    n.transcriptRaw = raw.isEmpty() ? clean : raw;
    return n;
}

NoteScreenshot shot(const QString &path, double timestamp)
{
    // Each screenshot gets fresh ids for itself and its note; only the path and the timestamp vary
    // between calls.
    return NoteScreenshot{QUuid::createUuid(), QUuid::createUuid(), QUrl::fromLocalFile(path), timestamp};
}

TEST(MergeNotes, NoNotesGiveNone)
{
    // An empty list yields no note at all rather than an empty one.
    EXPECT_FALSE(mergeNotes({}, QUuid::createUuid()));
}

TEST(MergeNotes, EarliestNoteGivesTheCopiedFields)
{
    Note older = note(0, QStringLiteral("older"));
    older.durationSeconds = 30;
    older.category = NoteCategory::idea;
    older.categoryConfidence = 0.5f;
    older.customCategoryId = QUuid::createUuid();
    older.captureContext = CaptureContext::code;
    older.userId = QUuid::createUuid();
    older.templateId = QUuid::createUuid();
    older.audioURL = QUrl::fromLocalFile(QStringLiteral("/audio/older.caf"));
    Note newer = note(10, QStringLiteral("newer"));
    newer.durationSeconds = 45;
    newer.category = NoteCategory::task;
    newer.captureContext = CaptureContext::email;
    newer.syncedAt = at(20);

    const QUuid id = QUuid::createUuid();
    const QDateTime before = QDateTime::currentDateTimeUtc();
    // The notes are passed newest first, which shows that mergeNotes orders by createdAt itself
    // rather than by list position.
    const std::optional<Note> merged = mergeNotes({newer, older}, id);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->id, id);
    // The merged note is stamped at merge time, not with the earliest source's time.
    EXPECT_GE(merged->createdAt, before);
    // Durations add: 30 + 45 = 75.
    EXPECT_EQ(merged->durationSeconds, 75);
    // Audio, title and sync time are not carried over, even though the sources set some of them.
    EXPECT_FALSE(merged->audioURL);
    EXPECT_FALSE(merged->title);
    EXPECT_EQ(merged->category, NoteCategory::idea);
    EXPECT_EQ(merged->categoryConfidence, 0.5f);
    // Neither source sets a category source, yet the merged note marks its category as overridden
    // by the user.
    EXPECT_EQ(merged->categorySource, CategorySource::userOverridden);
    EXPECT_EQ(merged->customCategoryId, older.customCategoryId);
    EXPECT_EQ(merged->captureContext, CaptureContext::code);
    EXPECT_EQ(merged->userId, older.userId);
    EXPECT_EQ(merged->templateId, older.templateId);
    EXPECT_FALSE(merged->syncedAt);
    // The earliest note's text comes first, separated from the next note's text by a blank line.
    EXPECT_EQ(merged->transcriptRaw, QStringLiteral("older\n\nnewer"));
    EXPECT_EQ(merged->transcriptClean, merged->transcriptRaw);
}

TEST(MergeNotes, Titles)
{
    const Note n = note(0, QStringLiteral("x"));
    const struct
    {
        const char *name;
        std::optional<QString> given;
        std::optional<QString> expected;
    } cases[] = {
        {"Trimmed", QStringLiteral("  Weekly sync \n"), QStringLiteral("Weekly sync")},
        {"SpacesOnly", QStringLiteral("   "), std::nullopt},
        {"None", std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Titles are trimmed, and a title of spaces only counts as no title.
        EXPECT_EQ(mergeNotes({n}, QUuid::createUuid(), c.given)->title, c.expected);
    }
}

TEST(MergedTranscript, DropsLinesAlreadySaid)
{
    const struct
    {
        const char *name;
        QList<Note> notes;
        QString expected;
    } cases[] = {
        {"RepeatAcrossNotesIgnoringCase",
         {note(0, QStringLiteral("Buy milk\nCall the bank")),
          note(5, QStringLiteral("  call the bank \nBook flights"))},
         QStringLiteral("Buy milk\nCall the bank\n\nBook flights")},
        {"NoteWithNothingNewAddsNoSeparator",
         {note(0, QStringLiteral("a\nb")), note(1, QStringLiteral("B\n\nA")), note(2, QStringLiteral("c"))},
         QStringLiteral("a\nb\n\nc")},
        {"RepeatInsideOneNote", {note(0, QStringLiteral("x\nx\n\n y"))}, QStringLiteral("x\ny")},
        {"EmptyCleanUsesRaw", {note(0, QString(), QStringLiteral("raw text"))}, QStringLiteral("raw text")},
        {"NoiseMarkersStay",
         {note(0, QStringLiteral("[BLANK_AUDIO] hi"))},
         QStringLiteral("[BLANK_AUDIO] hi")},
        {"AllEmpty", {note(0, QString(), QString()), note(1, QStringLiteral("\n \n"))}, QString()},
        {"UnicodeCaseFolding",
         {note(0, QStringLiteral("\u00c9T\u00c9 \U0001F600")),
          note(1, QStringLiteral("\u00e9t\u00e9 \U0001F600"))},
         QStringLiteral("\u00c9T\u00c9 \U0001F600")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Lines are trimmed and compared case-insensitively across all notes, so "  call the bank
        // " repeats "Call the bank". A note whose lines were all said already, like "B\n\nA", adds
        // nothing and no blank-line separator. Within one note, lines join with a single newline
        // and empty lines vanish. An empty clean transcript falls back to raw, bracketed noise
        // markers are kept, and É folds equal to é.
        EXPECT_EQ(mergedTranscript(c.notes), c.expected);
    }
}

TEST(MergeNotes, FormattedTranscriptIsPlainBodyText)
{
    Note formatted = note(0, QStringLiteral("ignored plain"));
    RichTextDocument bold;
    RichTextFormat format;
    format.bold = true;
    format.pointSize = RichTextFormat::headingSize;
    bold.appendText(QStringLiteral("Bold heading"), format);
    formatted.formattedTranscriptData = RtfWriter::write(bold);
    Note unreadable = note(1, QStringLiteral("plain second"));
    unreadable.formattedTranscriptData = QByteArray("not rtf");

    // The unreadable note is first in the list but later in time. Its bytes are not valid RTF, so
    // its plain clean text follows the formatted note's text.
    const std::optional<Note> merged = mergeNotes({unreadable, formatted}, QUuid::createUuid());
    ASSERT_TRUE(merged && merged->formattedTranscriptData);
    const std::optional<RichTextDocument> read = RtfReader::read(*merged->formattedTranscriptData);
    ASSERT_TRUE(read);
    // Each note's text is separated from the next by an empty paragraph, which gives the blank
    // line.
    EXPECT_EQ(read->toPlainText(), QStringLiteral("Bold heading\n\nplain second"));
    // Bold and heading size are dropped: every run of the merged document carries the default
    // format.
    for (const RichTextParagraph &paragraph : read->paragraphs()) {
        for (const RichTextRun &run : paragraph.runs)
            EXPECT_EQ(run.format, RichTextFormat{});
    }

    // When no note has any text, the merged note gets no formatted transcript at all.
    EXPECT_FALSE(mergeNotes({note(0, QString(), QString())}, QUuid::createUuid())->formattedTranscriptData);
}

TEST(MergeNotes, SourceRecordings)
{
    Note withAudio = note(0, QStringLiteral("[BLANK_AUDIO] first words"));
    withAudio.audioURL = QUrl::fromLocalFile(QStringLiteral("/audio/a.caf"));
    withAudio.durationSeconds = 12;
    withAudio.title = QStringLiteral("A");
    Note combined = note(5, QStringLiteral("combined"));
    const NoteSourceRecording inner{QUuid::createUuid(),
                                    QUuid::createUuid(),
                                    std::nullopt,
                                    at(-10),
                                    3,
                                    QUrl::fromLocalFile(QStringLiteral("/audio/inner.caf")),
                                    QStringLiteral("inner")};
    combined.sourceRecordings = {inner};
    combined.audioURL = QUrl::fromLocalFile(QStringLiteral("/audio/ignored.caf"));
    const Note silent = note(9, QStringLiteral("no audio"));

    // Sorted by time, the order is withAudio, combined, silent. withAudio turns its own audio into
    // a recording. combined already holds recordings, so those carry over and its own audioURL is
    // ignored. silent has no audio and adds nothing.
    const QList<NoteSourceRecording> recordings =
        mergeNotes({silent, combined, withAudio}, QUuid::createUuid())->sourceRecordings;
    ASSERT_EQ(recordings.size(), 2);
    EXPECT_EQ(recordings[0].sourceNoteID, withAudio.id);
    EXPECT_EQ(recordings[0].title, withAudio.title);
    EXPECT_EQ(recordings[0].createdAt, withAudio.createdAt);
    EXPECT_EQ(recordings[0].durationSeconds, 12);
    EXPECT_EQ(recordings[0].audioURL, *withAudio.audioURL);
    // The preview keeps the transcript text as it is, noise marker included.
    EXPECT_EQ(recordings[0].transcriptPreview, QStringLiteral("[BLANK_AUDIO] first words"));
    EXPECT_EQ(recordings[1], inner);

    const QList<NoteSourceRecording> given{inner};
    // An explicit recordings list replaces whatever the notes would give.
    EXPECT_EQ(
        mergeNotes({withAudio}, QUuid::createUuid(), std::nullopt, std::nullopt, given)->sourceRecordings,
        given);
}

TEST(SortScreenshotsByTime, TimeThenPath)
{
    QList<NoteScreenshot> screenshots{
        shot(QStringLiteral("/s/b.png"), 5.0), shot(QStringLiteral("/s/z.png"), 2.0),
        shot(QStringLiteral("/s/a.png"), 5.0), shot(QStringLiteral("/s/n.png"), qQNaN()),
        shot(QStringLiteral("/s/c.png"), 0.5)};
    // Screenshots sort by ascending time, and equal times fall back to path order, so a precedes b
    // at 5.0. The NaN timestamp sorts last rather than breaking the ordering.
    sortScreenshotsByTime(screenshots);
    QStringList order;
    for (const NoteScreenshot &s : screenshots)
        order.append(QFileInfo(s.imageURL.toLocalFile()).baseName());
    EXPECT_EQ(order,
              (QStringList{QStringLiteral("c"), QStringLiteral("z"), QStringLiteral("a"), QStringLiteral("b"),
                           QStringLiteral("n")}));
}

TEST(SortScreenshotsByTime, EqualTimesFollowCodePointsBeyondTheBasicPlane)
{
    // U+1F600 comes after U+FF5E by code point, though its UTF-16 units come first.
    QList<NoteScreenshot> screenshots{shot(QStringLiteral("/s/\U0001F600.png"), 1.0),
                                      shot(QStringLiteral("/s/\uFF5E.png"), 1.0)};
    sortScreenshotsByTime(screenshots);
    EXPECT_EQ(screenshots[0].imageURL.toLocalFile(), QStringLiteral("/s/\uFF5E.png"));
    EXPECT_EQ(screenshots[1].imageURL.toLocalFile(), QStringLiteral("/s/\U0001F600.png"));
}

TEST(SortNotesByCreatedAt, StableOldestFirst)
{
    const Note a = note(5, QStringLiteral("a"));
    const Note b = note(1, QStringLiteral("b"));
    const Note c = note(5, QStringLiteral("c"));
    QList<Note> notes{a, b, c};
    // a and c share a time and keep their input order, so the sort must be stable.
    sortNotesByCreatedAt(notes);
    EXPECT_EQ(notes, (QList<Note>{b, a, c}));
}

// Copies land in the real screenshots folder under a private data home.
class CopyMergedScreenshots : public testing::Test
{
protected:
    // The temporary directory must exist before it serves as the data home. Sources live beside
    // "data", so they never sit inside the screenshots folder.
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        // The old value is saved so TearDown can restore the variable for later tests.
        m_previous = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toUtf8());
        QDir().mkpath(m_home.filePath(QStringLiteral("sources")));
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", m_previous); }

    // Writes a source file under "sources" and returns its path. A failed open is recorded as a
    // test failure, but the path is still returned.
    QString source(const QString &name, const QByteArray &content)
    {
        const QString path = m_home.filePath(QStringLiteral("sources/") + name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    static QByteArray read(const QString &path)
    {
        QFile file(path);
        // A missing file yields a marker rather than empty bytes, so a comparison against expected
        // content fails visibly.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir m_home;
    QByteArray m_previous;
};

TEST_F(CopyMergedScreenshots, CopiesInMergedOrderUnderNewNames)
{
    Note first = note(0, QStringLiteral("one"));
    first.screenshots = {shot(source(QStringLiteral("late.png"), "late"), 5.0)};
    Note second = note(1, QStringLiteral("two"));
    second.screenshots = {shot(source(QStringLiteral("early.JPG"), "early"), 2.0),
                          shot(source(QStringLiteral("bare"), "bare"), 9.0)};
    const QUuid id = QUuid::createUuid();
    // A target name is the uppercase id without braces, then "-combined-", the index and the
    // source's extension.
    const QString prefix =
        AppPaths::screenshotsDirectory() + QLatin1Char('/') + id.toString(QUuid::WithoutBraces).toUpper();
    // A file already holding a target name is replaced.
    QDir().mkpath(AppPaths::screenshotsDirectory());
    QFile stale(prefix + QStringLiteral("-combined-1.png"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("stale");
    stale.close();

    QString error;
    const std::optional<QList<NoteScreenshot>> copies = copyMergedScreenshots({second, first}, id, &error);
    ASSERT_TRUE(copies) << error.toStdString();
    ASSERT_EQ(copies->size(), 3);
    // Across all notes the copies follow timestamp order: early (2.0), late (5.0), bare (9.0). The
    // extension keeps its case ("JPG"), and a source without one gets ".png".
    const QStringList expectedPaths{prefix + QStringLiteral("-combined-0.JPG"),
                                    prefix + QStringLiteral("-combined-1.png"),
                                    prefix + QStringLiteral("-combined-2.png")};
    const QList<QByteArray> expectedContent{"early", "late", "bare"};
    const QList<double> expectedTimes{2.0, 5.0, 9.0};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ((*copies)[i].imageURL.toLocalFile(), expectedPaths[i]);
        // Index 1 is the stale file's name, so matching content shows the stale file was
        // overwritten.
        EXPECT_EQ(read(expectedPaths[i]), expectedContent[i]);
        EXPECT_EQ((*copies)[i].noteID, id);
        EXPECT_EQ((*copies)[i].timestamp, expectedTimes[i]);
    }
    EXPECT_NE((*copies)[0].id, (*copies)[1].id);
    // The sources stay where they were.
    EXPECT_EQ(read(first.screenshots[0].imageURL.toLocalFile()), QByteArray("late"));

    // Handing the copies to mergeNotes makes them the merged note's screenshots unchanged.
    const std::optional<Note> merged = mergeNotes({first, second}, id, std::nullopt, *copies);
    EXPECT_EQ(merged->screenshots, *copies);
}

TEST_F(CopyMergedScreenshots, WithoutScreenshotsNoFolderIsMade)
{
    QString error;
    const std::optional<QList<NoteScreenshot>> copies = copyMergedScreenshots(
        {note(0, QStringLiteral("a")), note(1, QStringLiteral("b"))}, QUuid::createUuid(), &error);
    ASSERT_TRUE(copies);
    EXPECT_TRUE(copies->isEmpty());
    // The folder is created only when there is something to copy.
    EXPECT_FALSE(QFileInfo::exists(AppPaths::screenshotsDirectory()));
    EXPECT_TRUE(mergeNotes({note(0, QStringLiteral("a"))}, QUuid::createUuid())->screenshots.isEmpty());
}

TEST_F(CopyMergedScreenshots, MissingSourceFailsAndKeepsEarlierCopies)
{
    Note n = note(0, QStringLiteral("x"));
    n.screenshots = {shot(source(QStringLiteral("ok.png"), "ok"), 1.0),
                     shot(m_home.filePath(QStringLiteral("sources/gone.png")), 2.0),
                     shot(source(QStringLiteral("never.png"), "never"), 3.0)};
    const QUuid id = QUuid::createUuid();
    QString error;
    // Copying runs in order and stops at the first failure, naming the missing source in the
    // error.
    EXPECT_FALSE(copyMergedScreenshots({n}, id, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("gone.png"))) << error.toStdString();
    const QString prefix =
        AppPaths::screenshotsDirectory() + QLatin1Char('/') + id.toString(QUuid::WithoutBraces).toUpper();
    // The copy made before the failure stays, and the one after it is never made.
    EXPECT_TRUE(QFileInfo::exists(prefix + QStringLiteral("-combined-0.png")));
    EXPECT_FALSE(QFileInfo::exists(prefix + QStringLiteral("-combined-2.png")));
}

TEST_F(CopyMergedScreenshots, UnremovableTargetFails)
{
    const QUuid id = QUuid::createUuid();
    const QString target = AppPaths::screenshotsDirectory() + QLatin1Char('/') +
        id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral("-combined-0.png");
    // A non-empty directory at the target name cannot be removed to make room, so the single-copy
    // helper must fail and fill in the error.
    ASSERT_TRUE(QDir().mkpath(target + QStringLiteral("/occupied")));
    QString error;
    EXPECT_FALSE(copyScreenshotForMergedNote(0, shot(source(QStringLiteral("s.png"), "s"), 0),
                                             AppPaths::screenshotsDirectory(), id, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(CopyMergedScreenshots, UncreatableFolderFails)
{
    // A file where the data folder should be makes the folder impossible to create.
    QFile blocker(m_home.filePath(QStringLiteral("data")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Note n = note(0, QStringLiteral("x"));
    n.screenshots = {shot(source(QStringLiteral("a.png"), "a"), 0)};
    QString error;
    EXPECT_FALSE(copyMergedScreenshots({n}, QUuid::createUuid(), &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
