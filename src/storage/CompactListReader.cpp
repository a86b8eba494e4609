/*
 * Reads the stored JSON arrays of screenshots and source recordings in one pass over the bytes,
 * without building a document. Only a compact form is accepted: one array of flat objects, no
 * whitespace, and only string, number and null values. readArray walks the objects and hands each
 * key and value to a per-list field callback. That callback records each required key as a bit in
 * seen, and the end callback checks the bits before appending the item. Any input the reader does
 * not accept yields nullopt and is left to the general reader.
 */
#include "storage/CompactListReader.h"

#include "model/StoredForms.h"

#include <QUtf8StringView>

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The checks JsonFields applies to the same values; a value that fails them is left to the
// general reader, which reports it.
std::optional<QUuid> uuidFrom(QByteArrayView text)
{
    return StoredForms::parseUuid(text);
}

std::optional<QUrl> urlFrom(QByteArrayView text)
{
    return StoredForms::parseUrl(QString::fromUtf8(text));
}

// True only for whole values within ±9e15, which is below 2^53, so the value is an exact integer
// that fits qint64. For example, 3.0 passes, while 3.5 and 1e16 fail.
bool isInteger(double value)
{
    return value == std::trunc(value) && std::abs(value) <= 9.0e15;
}

} // namespace

CompactListReader::CompactListReader(QByteArrayView json)
    : m_at(json.data())
    , m_end(json.data() + json.size())
{
}

// Consumes one expected byte. The end of input counts as a mismatch, so callers need no bounds
// check of their own.
bool CompactListReader::take(char c)
{
    if (m_at < m_end && *m_at == c) {
        ++m_at;
        return true;
    }
    return false;
}

// Without an escape, the view points into the input itself and nothing is copied. After the first
// backslash, the text is built in scratch and the view points there, valid only until that scratch
// is used again. Keys and values use separate scratches so a key survives the read of its value.
bool CompactListReader::readString(QByteArrayView *out, QByteArray *scratch)
{
    if (!take('"'))
        return false;
    // Strings made only of bytes below 0x80 skip the UTF-8 check at the closing quote.
    bool ascii = true;
    bool escaped = false;
    const char *from = m_at;
    while (m_at < m_end) {
        const char c = *m_at;
        if (c == '"') {
            if (escaped) {
                scratch->append(from, m_at - from);
                *out = *scratch;
            } else {
                *out = QByteArrayView(from, m_at - from);
            }
            ++m_at;
            // Qt's parser refuses malformed UTF-8 (the whole document fails); leave that to it.
            return ascii || QUtf8StringView(*out).isValidUtf8();
        }
        // JSON does not allow raw control bytes inside a string; they must be escaped.
        if (static_cast<unsigned char>(c) < 0x20)
            return false;
        if (static_cast<unsigned char>(c) >= 0x80)
            ascii = false;
        if (c != '\\') {
            ++m_at;
            continue;
        }
        // Only the first escape clears scratch; later escapes keep appending to it.
        if (!escaped) {
            scratch->resize(0); // keeps its capacity for the next string
            escaped = true;
        }
        // Copies the plain run since the last escape, then the decoded character. For the input a,
        // backslash, n, b, scratch grows to "a", then "a\n", and the closing quote appends "b".
        scratch->append(from, m_at - from);
        // A backslash as the last byte has no escape character after it.
        if (m_at + 1 >= m_end)
            return false;
        switch (m_at[1]) {
        case '"':
            scratch->append('"');
            break;
        case '\\':
            scratch->append('\\');
            break;
        case '/':
            scratch->append('/');
            break;
        case 'b':
            scratch->append('\b');
            break;
        case 'f':
            scratch->append('\f');
            break;
        case 'n':
            scratch->append('\n');
            break;
        case 'r':
            scratch->append('\r');
            break;
        case 't':
            scratch->append('\t');
            break;
        default:
            return false; // \u and the rest
        }
        // Skips the two-byte escape; the next plain run starts right after it.
        m_at += 2;
        from = m_at;
    }
    // The input ended before a closing quote.
    return false;
}

// Follows the JSON number grammar: an optional minus, then a single 0 or digits not starting with
// 0, an optional fraction with at least one digit, and an optional exponent with an optional sign
// and at least one digit. For 012, only the 0 is taken, and readArray then fails on the 1.
bool CompactListReader::readNumber(double *out)
{
    const char *start = m_at;
    take('-');
    if (take('0')) {
    } else if (m_at < m_end && isDigit(*m_at)) {
        while (m_at < m_end && isDigit(*m_at))
            ++m_at;
    } else {
        // A lone minus, or any other first byte, is not a number.
        return false;
    }
    bool integral = true;
    if (take('.')) {
        integral = false;
        if (m_at >= m_end || !isDigit(*m_at))
            return false;
        while (m_at < m_end && isDigit(*m_at))
            ++m_at;
    }
    if (m_at < m_end && (*m_at == 'e' || *m_at == 'E')) {
        integral = false;
        ++m_at;
        if (!take('+'))
            take('-');
        if (m_at >= m_end || !isDigit(*m_at))
            return false;
        while (m_at < m_end && isDigit(*m_at))
            ++m_at;
    }
    // Qt keeps a plain integer as a 64-bit integer and hands it out converted to double.
    if (integral) {
        qint64 integer = 0;
        // from_chars fails on values beyond qint64, so 9223372036854775808 is refused rather than
        // rounded; -12 becomes -12.0.
        const auto [end, error] = std::from_chars(start, m_at, integer);
        if (error != std::errc() || end != m_at)
            return false;
        *out = double(integer);
        return true;
    }
    // Covers fractions and exponents, so 1.5e3 gives 1500.0; a value out of range is refused.
    const auto [end, error] = std::from_chars(start, m_at, *out);
    return error == std::errc() && end == m_at && std::isfinite(*out);
}

// Accepts strings, numbers and null only. true, false, objects and arrays make the read fail, and
// with it the whole list.
bool CompactListReader::readValue(Value *out)
{
    if (m_at >= m_end)
        return false;
    if (*m_at == '"') {
        out->kind = Kind::string;
        return readString(&out->text, &m_valueScratch);
    }
    if (*m_at == '-' || isDigit(*m_at)) {
        out->kind = Kind::number;
        return readNumber(&out->number);
    }
    // Matches only the literal null, after checking that four bytes remain.
    if (m_end - m_at >= 4 && std::memcmp(m_at, "null", 4) == 0) {
        out->kind = Kind::null;
        m_at += 4;
        return true;
    }
    return false;
}

// Begin resets the item before each object, field takes each key and value and returns false to
// stop, and end accepts or refuses the finished object. The whole input must be this one array, so
// any byte after the closing bracket fails it, and so does empty input.
template<typename Begin, typename Field, typename End>
bool CompactListReader::readArray(Begin begin, Field field, End end)
{
    if (!take('['))
        return false;
    // An empty array is accepted, so [] gives an empty list.
    if (take(']'))
        return m_at == m_end;
    QByteArrayView key;
    Value value;
    do {
        if (!take('{'))
            return false;
        begin();
        // An empty object {} still goes through begin and end, so end sees no bits set and refuses
        // it.
        if (!take('}')) {
            do {
                if (!readString(&key, &m_keyScratch) || !take(':') || !readValue(&value) ||
                    !field(key, value))
                    return false;
            } while (take(','));
            if (!take('}'))
                return false;
        }
        if (!end())
            return false;
    } while (take(','));
    return take(']') && m_at == m_end;
}

// The required keys id, noteID, imageURL and timestamp hold bits 1, 2, 4 and 8 of seen. An object
// is appended only when seen reaches 15.
std::optional<QList<NoteScreenshot>> CompactListReader::screenshots(QByteArrayView json)
{
    CompactListReader reader(json);
    QList<NoteScreenshot> list;
    NoteScreenshot item;
    unsigned seen = 0;
    const auto field = [&](QByteArrayView key, const Value &value) {
        // A key read twice is left to the general reader, and so is null in a required field.
        const auto once = [&](unsigned bit, Kind kind) {
            // A repeated bit, or a value of another kind (null included), stops the whole read.
            if (seen & bit || value.kind != kind)
                return false;
            seen |= bit;
            return true;
        };
        if (key == "id") {
            if (!once(1, Kind::string))
                return false;
            // An id that does not parse fails the read, even though the member is first set to a
            // null QUuid.
            const auto id = uuidFrom(value.text);
            item.id = id.value_or(QUuid());
            return id.has_value();
        }
        if (key == "noteID") {
            if (!once(2, Kind::string))
                return false;
            const auto id = uuidFrom(value.text);
            item.noteID = id.value_or(QUuid());
            return id.has_value();
        }
        if (key == "imageURL") {
            if (!once(4, Kind::string))
                return false;
            auto url = urlFrom(value.text);
            if (!url)
                return false;
            item.imageURL = std::move(*url);
            return true;
        }
        if (key == "timestamp") {
            if (!once(8, Kind::number))
                return false;
            item.timestamp = value.number;
            return true;
        }
        // Unknown keys set no bit, so they neither count toward the mask nor block it.
        return true; // other keys are ignored
    };
    const bool read = reader.readArray(
        [&] {
            item = NoteScreenshot();
            seen = 0;
        },
        field,
        [&] {
            if (seen != 15)
                return false;
            list.append(item);
            return true;
        });
    if (!read)
        return std::nullopt;
    return list;
}

// Bits 1 to 64 stand for id, sourceNoteID, title, createdAt, durationSeconds, audioURL and
// transcriptPreview, 127 in all. The end check adds the title bit itself, so title may be left
// out.
std::optional<QList<NoteSourceRecording>> CompactListReader::sourceRecordings(QByteArrayView json)
{
    CompactListReader reader(json);
    QList<NoteSourceRecording> list;
    NoteSourceRecording item;
    unsigned seen = 0;
    const auto field = [&](QByteArrayView key, const Value &value) {
        const auto once = [&](unsigned bit, Kind kind) {
            if (seen & bit || value.kind != kind)
                return false;
            seen |= bit;
            return true;
        };
        // id and sourceNoteID share one branch, which picks the bit and the target member by the
        // key.
        if (key == "id" || key == "sourceNoteID") {
            const bool isId = key == "id";
            if (!once(isId ? 1 : 2, Kind::string))
                return false;
            const auto id = uuidFrom(value.text);
            (isId ? item.id : item.sourceNoteID) = id.value_or(QUuid());
            return id.has_value();
        }
        if (key == "title") {
            // A title may be null, which leaves the member as the reset item had it, but it may
            // still appear only once.
            if (seen & 4)
                return false;
            seen |= 4;
            if (value.kind == Kind::null)
                return true;
            if (value.kind != Kind::string)
                return false;
            item.title = QString::fromUtf8(value.text);
            return true;
        }
        if (key == "createdAt") {
            if (!once(8, Kind::number))
                return false;
            // The number is passed as read to StoredForms::fromReferenceSeconds; unlike
            // durationSeconds, it has no whole-number check.
            item.createdAt = StoredForms::fromReferenceSeconds(value.number);
            return true;
        }
        if (key == "durationSeconds") {
            // A fractional or oversized duration, such as 12.5 or 1e16, fails the read before the
            // cast.
            if (!once(16, Kind::number) || !isInteger(value.number))
                return false;
            item.durationSeconds = qint64(value.number);
            return true;
        }
        if (key == "audioURL") {
            if (!once(32, Kind::string))
                return false;
            auto url = urlFrom(value.text);
            if (!url)
                return false;
            item.audioURL = std::move(*url);
            return true;
        }
        if (key == "transcriptPreview") {
            if (!once(64, Kind::string))
                return false;
            item.transcriptPreview = QString::fromUtf8(value.text);
            return true;
        }
        return true;
    };
    const bool read = reader.readArray(
        [&] {
            item = NoteSourceRecording();
            seen = 0;
        },
        field,
        [&] {
            // Every field but the optional title.
            if ((seen | 4) != 127)
                return false;
            list.append(item);
            return true;
        });
    if (!read)
        return std::nullopt;
    return list;
}
