#pragma once

#include "model/NoteScreenshot.h"
#include "model/NoteSourceRecording.h"

#include <QByteArrayView>
#include <QList>

#include <optional>

// Reads the screenshot and source-recording list columns when they hold the compact JSON this
// program writes, straight into records: the full read after every write parses these for
// every row, and going through QJsonDocument and its objects costs several times more.
// Anything it is not sure of (white space, \u escapes, nested values, repeated keys, a field
// that does not convert) gives none, and the caller reads the text the general way, which
// decides. A list it does return is exactly what the general way reads.
class CompactListReader
{
public:
    static std::optional<QList<NoteScreenshot>> screenshots(QByteArrayView json);
    static std::optional<QList<NoteSourceRecording>> sourceRecordings(QByteArrayView json);

private:
    enum class Kind { string, number, null, other };
    struct Value
    {
        Kind kind = Kind::other;
        QByteArrayView text; // UTF-8 of a string, escapes resolved; valid until the next read
        double number = 0;
    };

    explicit CompactListReader(QByteArrayView json);

    // Calls field(key, value) for each member of each object of the array; false when the
    // text is not in the expected form or field refused a value.
    template<typename Begin, typename Field, typename End>
    bool readArray(Begin begin, Field field, End end);
    // A string without escapes is handed out in place, one with escapes resolved in scratch.
    bool readString(QByteArrayView *out, QByteArray *scratch);
    bool readValue(Value *out);
    bool readNumber(double *out);
    bool take(char c);

    const char *m_at;
    const char *m_end;
    QByteArray m_keyScratch;
    QByteArray m_valueScratch;
};
