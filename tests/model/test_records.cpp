/*
 * Checks the model's value types and text helpers through their public functions: enum raw values,
 * the stored text of file URLs and UUIDs, the JSON writing and reading rules of Note,
 * NoteSourceRecording and WorkflowCapsule, a note's derived values, equality of categories and
 * recording states, and the NoiseMarkers functions that strip markers and build display text.
 * sampleNote gives one filled-in note that several tests copy and change, so each test alters only
 * its own copy. The huge-transcript suite hands displayTextHead a GuardedText of 25,000,000
 * characters of which only the first pages can be read, and checks that the head and preview come
 * from those pages alone.
 */
#include "GuardedText.h"

#include "model/AnyCategory.h"
#include "model/NoiseMarkers.h"
#include "model/Note.h"
#include "model/RecordingState.h"
#include "model/StoredForms.h"
#include "model/WorkflowCapsule.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace {

// Title and the other optionals stay unset here, which JsonReadingRules relies on when it checks
// that an absent optional writes no key; the round-trip test fills them in itself.
Note sampleNote()
{
    Note note;
    // Written in upper case; JsonReadingRules swaps in the lower-case text of the same id and
    // still expects the note to read.
    note.id = QUuid::fromString(QStringLiteral("0A1B2C3D-0000-4000-8000-000000000001"));
    note.createdAt = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    note.durationSeconds = 42;
    note.audioURL = QUrl::fromLocalFile(QStringLiteral("/home/u/Audio/a b.caf"));
    note.transcriptRaw = QStringLiteral("raw words");
    note.transcriptClean = QStringLiteral("Clean words.");
    note.category = NoteCategory::task;
    // 0.75 is exact in binary floating point, so it comes back equal after a JSON round trip; the
    // 0.5 used in the recording-state test is exact too.
    note.categoryConfidence = 0.75f;
    note.categorySource = CategorySource::userOverridden;
    note.captureContext = CaptureContext::code;
    // The "%" is part of the file name: DerivedValues expects screenshotPaths to give
    // "/s/one%.png" back as written, that is, the local path rather than encoded URL text.
    note.screenshots = {
        {QUuid::createUuid(), note.id, QUrl::fromLocalFile(QStringLiteral("/s/one%.png")), 1.5}};
    return note;
}

} // namespace

// fromRawValue returns an empty optional unless the text matches a raw value exactly, with no case
// folding and no prefix match ("extract" fails).
TEST(RawValues, ExactCaseSensitiveMatch)
{
    EXPECT_EQ(fromRawValue<NoteCategory>(u"idea"), NoteCategory::idea);
    EXPECT_FALSE(fromRawValue<NoteCategory>(u"Idea"));
    EXPECT_EQ(fromRawValue<CategorySource>(u"ai_auto"), CategorySource::aiAuto);
    EXPECT_FALSE(fromRawValue<CategorySource>(u"AI_AUTO"));
    EXPECT_EQ(fromRawValue<WorkflowKind>(u"extractActions"), WorkflowKind::extractActions);
    EXPECT_FALSE(fromRawValue<WorkflowKind>(u"extractactions"));
    EXPECT_FALSE(fromRawValue<WorkflowKind>(u"extract"));
    // Six categories with uncategorized last, so a case added before it changes the order that
    // allCases reports.
    EXPECT_EQ(allCases<NoteCategory>().size(), 6u);
    EXPECT_EQ(allCases<NoteCategory>().back(), NoteCategory::uncategorized);
}

// A file URL is stored with its path percent-encoded ("[" and "]" too); the unencoded form
// older builds wrote still reads.
TEST(StoredForms, FileUrlsAreStoredPercentEncoded)
{
    // Worked example: space becomes %20, "[" and "]" become %5B and %5D, "%" becomes %25, ü
    // becomes its UTF-8 bytes %C3%BC, while "+" and "&" are written as they are.
    const QUrl url = QUrl::fromLocalFile(QStringLiteral("/home/u/Audio/take [2] a b%\u00fc+&.caf"));
    EXPECT_EQ(StoredForms::urlText(url),
              QStringLiteral("file:///home/u/Audio/take%20%5B2%5D%20a%20b%25%C3%BC+&.caf"));
    EXPECT_EQ(StoredForms::parseUrl(StoredForms::urlText(url)), url);
    // Brackets left unencoded still parse to the same local file, so files written that way keep
    // their URLs.
    EXPECT_EQ(StoredForms::parseUrl(QStringLiteral("file:///home/u/Audio/take%20[2].caf")),
              QUrl::fromLocalFile(QStringLiteral("/home/u/Audio/take [2].caf")));
    // A URL that is not a file URL is written unchanged; its existing %20 is not encoded a second
    // time.
    EXPECT_EQ(StoredForms::urlText(QUrl(QStringLiteral("https://example.org/a%20b"))),
              QStringLiteral("https://example.org/a%20b"));
}

TEST(StoredForms, UuidTextIsTheCanonicalFormInEitherCase)
{
    const QUuid expected = QUuid::fromString(QStringLiteral("{0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d}"));
    struct Case
    {
        const char *name;
        QString text;
        bool valid;
    };
    // Only the 36-character dashed form is accepted, in any letter case; braces, missing or moved
    // dashes, a letter past f, a full-width digit and empty text all give no value.
    const Case cases[] = {
        {"upper case", QStringLiteral("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D"), true},
        {"lower case", QStringLiteral("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"), true},
        {"mixed case", QStringLiteral("0a1B2c3D-4e5F-4a6B-8c7D-9e0F1a2B3c4D"), true},
        {"braces", QStringLiteral("{0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D}"), false},
        {"no dashes", QStringLiteral("0A1B2C3D4E5F4A6B8C7D9E0F1A2B3C4D"), false},
        {"dash moved", QStringLiteral("0A1B2C3-D4E5F-4A6B-8C7D-9E0F1A2B3C4D"), false},
        {"letter beyond f", QStringLiteral("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4G"), false},
        {"full-width digit", QStringLiteral("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4\uFF11"), false},
        {"empty", QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = StoredForms::parseUuid(c.text);
        EXPECT_EQ(parsed.has_value(), c.valid);
        if (c.valid) {
            EXPECT_EQ(*parsed, expected);
        }
    }
    // uuidText writes upper case without braces, the same form the upper-case row parses.
    EXPECT_EQ(StoredForms::uuidText(expected), QStringLiteral("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D"));
}

TEST(Note, JsonRoundTripKeepsEveryField)
{
    Note note = sampleNote();
    note.title = QStringLiteral("Title");
    // Holds backslashes and braces, so the bytes must come back unchanged from inside the JSON
    // text.
    note.formattedTranscriptData = QByteArray("{\\rtf1 x}");
    note.customCategoryId = QUuid::createUuid();
    note.templateId = QUuid::createUuid();
    // A source recording whose third member is left empty, so an absent optional inside a nested
    // record also round-trips.
    note.sourceRecordings = {{QUuid::createUuid(), note.id, std::nullopt,
                              QDateTime::fromSecsSinceEpoch(0, Qt::UTC), 3,
                              QUrl::fromLocalFile(QStringLiteral("/a.caf")), QStringLiteral("p")}};
    const QByteArray json = StoredForms::compactJson(note.toJson());
    // The compact text carries every "/" as "\/", and fromJson reads that form back to the same
    // note.
    EXPECT_TRUE(json.contains("\\/")) << "slashes are escaped in the written text";
    const auto read = Note::fromJson(QJsonDocument::fromJson(json).object());
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, note);
}

TEST(Note, JsonReadingRules)
{
    const QJsonObject written = sampleNote().toJson();
    EXPECT_FALSE(written.contains(QStringLiteral("title"))) << "absent optionals have no key";

    struct Case
    {
        const char *name;
        const char *key;
        // An undefined value means the case deletes the key instead of replacing its value.
        QJsonValue value; // undefined removes the key
        bool readable;
    };
    // Reading is strict about required keys, raw-value case and value types (the text "42" is no
    // number), lenient about a null optional, a lower-case id and keys it does not know.
    const Case cases[] = {
        {"missing screenshots fails", "screenshots", QJsonValue(QJsonValue::Undefined), false},
        {"null title reads as absent", "title", QJsonValue(QJsonValue::Null), true},
        {"unknown category is an error", "category", QStringLiteral("Idea"), false},
        {"wrong type fails", "durationSeconds", QStringLiteral("42"), false},
        {"lower-case uuid is accepted", "id", QStringLiteral("0a1b2c3d-0000-4000-8000-000000000001"), true},
        {"text that is no url fails", "audioURL", QStringLiteral("not a url ::"), false},
        {"unknown keys are ignored", "extra", 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the unchanged written object, so exactly one key differs from a
        // readable note.
        QJsonObject object = written;
        if (c.value.isUndefined())
            object.remove(QLatin1StringView(c.key));
        else
            object.insert(QLatin1StringView(c.key), c.value);
        EXPECT_EQ(Note::fromJson(object).has_value(), c.readable);
    }
}

TEST(NoteSourceRecording, EpochIsNegativeFromReferenceDate)
{
    NoteSourceRecording recording{QUuid::createUuid(),
                                  QUuid::createUuid(),
                                  std::nullopt,
                                  QDateTime::fromSecsSinceEpoch(0, Qt::UTC),
                                  1,
                                  QUrl::fromLocalFile(QStringLiteral("/a.caf")),
                                  QString()};
    // Unix time 0 is written as -978307200: times are stored as seconds from a reference date that
    // lies 978307200 seconds after the Unix epoch, so any earlier time gives a negative number.
    EXPECT_EQ(recording.toJson().value(QStringLiteral("createdAt")).toDouble(), -978307200.0);
}

TEST(Note, DerivedValues)
{
    Note note = sampleNote();
    EXPECT_EQ(note.screenshotPaths(), QStringList{QStringLiteral("/s/one%.png")});

    const CustomCategory work{QUuid::createUuid(), QStringLiteral("Work"), QStringLiteral("briefcase"),
                              QStringLiteral("112233")};
    note.customCategoryId = work.id;
    // resolvedCategory looks the custom id up in the list it is given; with an empty list it falls
    // back to the note's system category, task.
    EXPECT_EQ(note.resolvedCategory({work}), AnyCategory::custom(work));
    EXPECT_EQ(note.resolvedCategory({}), AnyCategory::system(NoteCategory::task));

    // Without sources the note stands for itself, with a fresh id each time.
    note.transcriptClean = QStringLiteral("[BLANK_AUDIO]");
    const auto first = note.sourceRecordingsOrSelf();
    const auto second = note.sourceRecordingsOrSelf();
    ASSERT_EQ(first.size(), 1);
    EXPECT_NE(first[0].id, second[0].id);
    EXPECT_EQ(first[0].sourceNoteID, note.id);
    EXPECT_EQ(first[0].transcriptPreview, QStringLiteral("raw words"));
    note.audioURL.reset();
    // Without an audio URL there is nothing to stand for, so the list is empty.
    EXPECT_TRUE(note.sourceRecordingsOrSelf().isEmpty());
    note.sourceRecordings = first;
    // Once the note has source recordings they are returned as they are.
    EXPECT_EQ(note.sourceRecordingsOrSelf(), first);
}

TEST(AnyCategory, SystemNeverEqualsCustom)
{
    const CustomCategory idea{QUuid::createUuid(), QStringLiteral("Idea"), QStringLiteral("lightbulb.fill"),
                              QStringLiteral("2f7f74")};
    // A system and a custom category never compare equal, even with the same name.
    EXPECT_NE(AnyCategory::system(NoteCategory::idea), AnyCategory::custom(idea));
    CustomCategory recoloured = idea;
    recoloured.colorHex = QStringLiteral("000000");
    // Custom categories compare on every field, so changing the colour alone makes them differ.
    EXPECT_NE(AnyCategory::custom(idea), AnyCategory::custom(recoloured));
    EXPECT_EQ(AnyCategory::system(NoteCategory::meeting).displayName(), QStringLiteral("Meeting Note"));
    EXPECT_EQ(AnyCategory::system(NoteCategory::uncategorized).colorHex(), QStringLiteral("9b8f80"));
}

TEST(RecordingState, EqualityComparesPayloads)
{
    Note a = sampleNote();
    Note b = a;
    // saved states are compared by the whole note they carry, so one changed field makes them
    // differ.
    EXPECT_EQ(RecordingState::saved(a), RecordingState::saved(b));
    b.categoryConfidence = 0.5f;
    EXPECT_NE(RecordingState::saved(a), RecordingState::saved(b));
    EXPECT_NE(RecordingState::transcriptionFailed(QStringLiteral("a")),
              RecordingState::transcriptionFailed(QStringLiteral("b")));
    // A default-constructed state equals idle.
    EXPECT_EQ(RecordingState::idle(), RecordingState());
    EXPECT_NE(RecordingState::idle(), RecordingState::processing());
}

TEST(WorkflowCapsule, JsonOmitsAbsentFields)
{
    WorkflowCapsule capsule{QUuid::createUuid(),
                            QDateTime::currentDateTimeUtc(),
                            QStringLiteral("fix it"),
                            std::nullopt,
                            QStringLiteral("code"),
                            std::nullopt,
                            {},
                            std::nullopt,
                            std::nullopt};
    const QJsonObject object = capsule.toJson();
    // screenshotIDs is still written as an array when empty, while absent optionals such as
    // workflowKind and generatedBrief have no key.
    EXPECT_TRUE(object.value(QStringLiteral("screenshotIDs")).isArray());
    EXPECT_FALSE(object.contains(QStringLiteral("workflowKind")));
    EXPECT_FALSE(object.contains(QStringLiteral("generatedBrief")));
    auto read = WorkflowCapsule::fromJson(object);
    ASSERT_TRUE(read);
    // Absent keys read back as empty optionals, so the read capsule equals the original, and
    // setting one of them afterwards makes it differ.
    EXPECT_EQ(*read, capsule);
    read->generatedBrief = QStringLiteral("brief");
    EXPECT_NE(*read, capsule);
}

TEST(NoiseMarkers, StripsMarkersAndWhitespace)
{
    struct Case
    {
        const char *name;
        QString input;
        QString expected;
    };
    // Bracketed blank-audio markers are removed whatever their case and whether spaces,
    // underscores or hyphens join the words; "silence" goes in angle brackets but stays in
    // parentheses; whitespace runs become one space and the ends are trimmed.
    const Case cases[] = {
        {"empty", QString(), QString()},
        {"blank audio marker", QStringLiteral("[BLANK_AUDIO]"), QString()},
        {"spaced marker", QStringLiteral("Hello [ blank audio ] world"), QStringLiteral("Hello world")},
        {"parenthesised", QStringLiteral("a (Blank-Audio) b"), QStringLiteral("a b")},
        {"silence tag", QStringLiteral("<silence> ok"), QStringLiteral("ok")},
        {"silence in parentheses stays", QStringLiteral("(silence)"), QStringLiteral("(silence)")},
        {"whitespace collapsed", QStringLiteral("one\n\n  two\t"), QStringLiteral("one two")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NoiseMarkers::strip(c.input), c.expected);
    }
}

TEST(NoiseMarkers, DisplayTextKeepingLinesKeepsTheShapeOfLists)
{
    struct Case
    {
        const char *name;
        QString clean;
        QString raw;
        QString expected;
    };
    // Unlike strip, this keeps line breaks, blank lines between paragraphs and each line's leading
    // indentation; it collapses runs inside a line, drops trailing blanks and empty lines at
    // either end, and uses the raw text when the clean one holds only markers.
    const Case cases[] = {
        {"bullet lines kept", QStringLiteral("- one\n- two [BLANK_AUDIO]\n"), QString(),
         QStringLiteral("- one\n- two")},
        {"paragraph break kept", QStringLiteral("Hi Anna,\n\nSee  you.\t"), QString(),
         QStringLiteral("Hi Anna,\n\nSee you.")},
        {"raw when clean holds only markers", QStringLiteral("[silence]"), QStringLiteral("a\nb"),
         QStringLiteral("a\nb")},
        {"leading and trailing empty lines dropped", QStringLiteral("\n\n<silence>\nx\n\n"), QString(),
         QStringLiteral("x")},
        {"nested list keeps its indentation", QStringLiteral("- one\n  - two\n\t- three  [silence] x"),
         QString(), QStringLiteral("- one\n  - two\n\t- three x")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NoiseMarkers::displayTextKeepingLines(c.clean, c.raw), c.expected);
    }
}

// The head of a long note's display text is exactly the start of the whole display text, also
// where a marker or a run of blanks lies across the point where the head is cut.
TEST(NoiseMarkers, DisplayTextHeadIsTheStartOfTheDisplayText)
{
    // 204 repeats of five characters give 1020 characters of words ahead of whatever each case
    // puts after them.
    const QString words = QStringLiteral("word ").repeated(204); // 1020 characters
    const QString noise = QStringLiteral("[silence] ").repeated(500);
    const QString story = QStringLiteral("Buy milk and bread on the way home. ").repeated(100);
    struct Case
    {
        const char *name;
        QString clean;
        QString raw;
        qsizetype minLength;
    };
    const Case cases[] = {
        {"short text whole", QStringLiteral("Buy milk [BLANK_AUDIO]"), QString(), 200},
        {"marker across the cut", words + QStringLiteral("[ blank_audio ] tail ") + story, QString(), 200},
        {"folded marker across the cut", words + QStringLiteral("(blan\u212a audio) tail ") + story,
         QString(), 200},
        {"blanks across the cut", words + QStringLiteral(" \t\n").repeated(400) + story, QString(), 200},
        {"markers only at the start", noise + story, QString(), 200},
        {"raw when the clean text is only markers", noise, story, 200},
        {"no place to cut", QStringLiteral("blank ").repeated(1000), QString(), 10},
        {"more than asked for the first time", story, QString(), 3000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString whole = NoiseMarkers::displayText(c.clean, c.raw);
        const QString head = NoiseMarkers::displayTextHead(c.clean, c.raw, c.minLength);
        EXPECT_TRUE(whole.startsWith(head));
        // The head may fall short of minLength only when it already is the whole display text.
        EXPECT_TRUE(head.size() >= c.minLength || head == whole) << head.size();
    }
}

// However long a transcript is and whatever it holds, its head is worked out from its first
// pages alone. A text of 25 MB of which only those pages can be read gives the start of its
// display text; where they hold too little of it (a text made mostly of noise markers), the
// head is shorter, and the preview says that the text goes on.
struct HugeTranscript
{
    const char *name;
    // Repeated to fill the readable pages.
    QString block;
    // Whether those pages hold as much of the display text as is asked for.
    bool fillsTheHead;
};

// Lets gtest print a row by its name in failure messages instead of as raw bytes.
void PrintTo(const HugeTranscript &row, std::ostream *out)
{
    *out << row.name;
}

class HeadOfAHugeTranscript : public ::testing::TestWithParam<HugeTranscript>
{
};

TEST_P(HeadOfAHugeTranscript, IsWorkedOutFromItsFirstPages)
{
    constexpr qsizetype length = 25 * 1000 * 1000;
    constexpr qsizetype readablePages = 64;
    constexpr qsizetype minLength = 300;
    const GuardedText clean(GetParam().block, length, readablePages);
    // The readable part as characters: 64 pages times the page size, divided by the two bytes of a
    // QChar; with 4096-byte pages that is 131072 characters.
    const QString readable(clean.text().constData(),
                           readablePages * sysconf(_SC_PAGESIZE) / qsizetype(sizeof(QChar)));
    // The raw transcript is not taken while the clean one may still hold words further on.
    const QString raw = QStringLiteral("The raw words of the note.");

    // Starts true so the test sees displayTextHead clear it: the text goes on past the readable
    // pages.
    bool whole = true;
    const QString head = NoiseMarkers::displayTextHead(clean.text(), raw, minLength, &whole);
    EXPECT_FALSE(whole);
    // The head has to be the start of the stripped readable text, which it can only be if nothing
    // past those pages was used.
    EXPECT_TRUE(NoiseMarkers::strip(readable).startsWith(head)) << qPrintable(head.left(80));
    EXPECT_EQ(head.size() >= minLength, GetParam().fillsTheHead) << head.size();

    // When the head is long enough the preview is its first minLength characters; otherwise it is
    // the whole head followed by an ellipsis, U+2026, since the text goes on.
    const QString preview = NoiseMarkers::displayTextPreview(clean.text(), raw, minLength);
    if (GetParam().fillsTheHead) {
        EXPECT_EQ(preview, head.left(minLength));
    } else {
        EXPECT_EQ(preview, head + QChar(0x2026));
    }
}

// Three rows from plain words, through words sparse among markers, to markers only; the last two
// cannot fill the head from the readable pages.
INSTANTIATE_TEST_SUITE_P(
    Table, HeadOfAHugeTranscript,
    ::testing::Values(HugeTranscript{"words", QStringLiteral("Call the printer about the proofs. "), true},
                      HugeTranscript{
                          "aWordAmongManyMarkers",
                          QStringLiteral("[BLANK_AUDIO] ").repeated(60) + QStringLiteral("Right. "), false},
                      HugeTranscript{"onlyMarkers", QStringLiteral("[BLANK_AUDIO] "), false}),
    [](const auto &info) { return std::string(info.param.name); });
