/*
 * Checks CompactListReader, which reads screenshot and source-recording lists from JSON text,
 * against the general path of QJsonDocument plus Record::listFromJson. Each case says whether the
 * compact reader must accept the text itself. When it accepts, its list must equal the general
 * reader's; when it declines, nothing more is checked. The cases it takes include encoder output,
 * hand-written text, reordered keys and several number forms. It declines white space, escapes,
 * repeated keys, wrong types, invalid UTF-8 and trailing text. A round trip through the encoder
 * must also give back the original lists.
 */
#include "model/StoredForms.h"
#include "storage/CompactListReader.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace {

// What the general reader makes of the text: the list, or none when it does not read.
template<typename Record>
std::optional<QList<Record>> generalRead(const QByteArray &json)
{
    // A parse failure gives a document that is not an array, so this returns none. Otherwise the
    // result of listFromJson is passed on as it is.
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isArray())
        return std::nullopt;
    return Record::listFromJson(document.array());
}

// A screenshot record with escaped slashes and a percent-encoded space in its URL. The cases below
// wrap, repeat and edit it.
const QByteArray screenshot =
    R"({"id":"0A000000-0000-4000-8000-000000000001","noteID":"0B000000-0000-4000-8000-000000000002",)"
    R"("imageURL":"file:\/\/\/s\/a%20b.png","timestamp":12.5})";
const QByteArray recording =
    R"({"id":"0A000000-0000-4000-8000-000000000001","sourceNoteID":"0B000000-0000-4000-8000-000000000002",)"
    R"("createdAt":-978307200,"durationSeconds":95,"audioURL":"file:\/\/\/a.caf",)"
    R"("transcriptPreview":"say \"hi\"\\\/ é"})";

struct Case
{
    const char *name;
    QByteArray json;
    bool compact; // whether the compact reader must take it itself
};

} // namespace

// The compact reader may leave any text to the general one, but a list it returns must be
// exactly the general reader's.
TEST(CompactListReader, AgreesWithTheGeneralReader)
{
    // Non-ASCII paths, a literal percent sign, quotes, backslashes, a newline, a tab and emoji
    // make the encoder write escapes that the compact reader must handle.
    QList<NoteScreenshot> shots{
        {QUuid::createUuid(), QUuid::createUuid(),
         QUrl::fromLocalFile(QStringLiteral("/home/u/Bilder/straße 1.png")), 0.1},
        {QUuid::createUuid(), QUuid::createUuid(), QUrl::fromLocalFile(QStringLiteral("/s/%x.png")), 3}};
    QList<NoteSourceRecording> sources{
        {QUuid::createUuid(), QUuid::createUuid(), QStringLiteral("T\"itle/\\"),
         QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC), 42,
         QUrl::fromLocalFile(QStringLiteral("/a b.caf")), QStringLiteral("line\nnext\ttab \\/ ☕ 😀")},
        {QUuid::createUuid(), QUuid::createUuid(), std::nullopt, QDateTime::fromSecsSinceEpoch(0, Qt::UTC), 0,
         QUrl(QStringLiteral("https://example.org/x?y=1")), QString()}};

    const Case screenshotCases[] = {
        {"written by the encoder", StoredForms::compactJson(NoteScreenshot::listToJson(shots)), true},
        {"empty list", "[]", true},
        {"hand written", "[" + screenshot + "]", true},
        {"keys reordered, unknown keys",
         R"([{"timestamp":1E+2,"x":null,"y":-0,"imageURL":"file:///s.png","noteID":"0b000000-0000-4000-8000-000000000002","z":"q","id":"0A000000-0000-4000-8000-000000000001"}])",
         true},
        {"number forms",
         R"([{"id":"0A000000-0000-4000-8000-000000000001","noteID":"0B000000-0000-4000-8000-000000000002","imageURL":"file:///s.png","timestamp":-0.0}])",
         true},
        {"missing key",
         R"([{"id":"0A000000-0000-4000-8000-000000000001","imageURL":"file:///s.png","timestamp":1}])",
         false},
        {"null required",
         R"([{"id":"0A000000-0000-4000-8000-000000000001","noteID":null,"imageURL":"file:///s.png","timestamp":1}])",
         false},
        {"repeated key", "[" + screenshot.chopped(1) + R"(,"timestamp":3})" + "]", false},
        {"number as text",
         R"([{"id":"0A000000-0000-4000-8000-000000000001","noteID":"0B000000-0000-4000-8000-000000000002","imageURL":"file:///s.png","timestamp":"1"}])",
         false},
        {"bad uuid",
         R"([{"id":"0A000000-0000-4000-8000-00000000000","noteID":"0B000000-0000-4000-8000-000000000002","imageURL":"file:///s.png","timestamp":1}])",
         false},
        {"no url",
         R"([{"id":"0A000000-0000-4000-8000-000000000001","noteID":"0B000000-0000-4000-8000-000000000002","imageURL":"","timestamp":1}])",
         false},
        {"white space", "[ " + screenshot + " ]", false},
        {"unicode escape",
         R"([{"id":"0A000000-0000-4000-8000-000000000001","noteID":"0B000000-0000-4000-8000-000000000002","imageURL":"file:///\u0073.png","timestamp":1}])",
         false},
        {"nested unknown",
         R"([{"id":"0A000000-0000-4000-8000-000000000001","noteID":"0B000000-0000-4000-8000-000000000002","imageURL":"file:///s.png","timestamp":1,"x":[1]}])",
         false},
        {"huge integer",
         R"([{"id":"0A000000-0000-4000-8000-000000000001","noteID":"0B000000-0000-4000-8000-000000000002","imageURL":"file:///s.png","timestamp":123456789012345678901}])",
         false},
        {"garbage after", "[" + screenshot + "]x", false},
        {"invalid utf-8", "[" + QByteArray(screenshot).replace("a%20b", "a\xC0\xAF") + "]", false},
        {"not a list", screenshot, false},
        {"not json", "{oops", false},
    };
    for (const Case &c : screenshotCases) {
        SCOPED_TRACE(c.name);
        const auto compact = CompactListReader::screenshots(c.json);
        // The choice is checked both ways: accepting a case marked false fails the test just as
        // declining one marked true does.
        EXPECT_EQ(compact.has_value(), c.compact);
        if (compact) {
            const auto general = generalRead<NoteScreenshot>(c.json);
            ASSERT_TRUE(general);
            EXPECT_EQ(*compact, *general);
        }
    }
    // Writing the lists with compactJson and reading them back must give the same values.
    EXPECT_EQ(CompactListReader::screenshots(StoredForms::compactJson(NoteScreenshot::listToJson(shots))),
              shots);

    // A null title and a duration written as 95.0 are taken. A numeric title, a duration of 9.5, a
    // raw tab inside a string and a true value are left to the general reader.
    const Case recordingCases[] = {
        {"written by the encoder", StoredForms::compactJson(NoteSourceRecording::listToJson(sources)), true},
        {"hand written", "[" + recording + "," + recording + "]", true},
        {"null title", "[" + recording.chopped(1) + R"(,"title":null})" + "]", true},
        {"title not text", "[" + recording.chopped(1) + R"(,"title":5})" + "]", false},
        {"fractional duration", "[" + QByteArray(recording).replace("95", "9.5") + "]", false},
        {"duration with zero fraction", "[" + QByteArray(recording).replace("95", "95.0") + "]", true},
        {"control character", "[" + QByteArray(recording).replace("say", "s\ty") + "]", false},
        {"true value", "[" + recording.chopped(1) + R"(,"flag":true})" + "]", false},
    };
    for (const Case &c : recordingCases) {
        SCOPED_TRACE(c.name);
        const auto compact = CompactListReader::sourceRecordings(c.json);
        EXPECT_EQ(compact.has_value(), c.compact);
        if (compact) {
            const auto general = generalRead<NoteSourceRecording>(c.json);
            ASSERT_TRUE(general);
            EXPECT_EQ(*compact, *general);
        }
    }
    EXPECT_EQ(CompactListReader::sourceRecordings(
                  StoredForms::compactJson(NoteSourceRecording::listToJson(sources))),
              sources);
}
