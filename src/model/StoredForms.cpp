#include "model/StoredForms.h"

#include <cmath>

namespace StoredForms {

QString uuidText(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

namespace {

// By hand from the fixed form: every full read of the notes parses several per row, and
// QUuid::fromString costs several times this.
template<typename At>
std::optional<QUuid> parseUuidText(qsizetype size, At at)
{
    if (size != 36)
        return std::nullopt;
    quint8 bytes[16];
    int nibbles = 0;
    for (qsizetype i = 0; i < 36; ++i) {
        const char32_t c = at(i);
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != U'-')
                return std::nullopt;
            continue;
        }
        int value;
        if (c >= U'0' && c <= U'9')
            value = int(c - U'0');
        else if (c >= U'a' && c <= U'f')
            value = int(c - U'a') + 10;
        else if (c >= U'A' && c <= U'F')
            value = int(c - U'A') + 10;
        else
            return std::nullopt;
        if (nibbles % 2 == 0)
            bytes[nibbles / 2] = quint8(value << 4);
        else
            bytes[nibbles / 2] |= quint8(value);
        ++nibbles;
    }
    return QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char *>(bytes), 16));
}

} // namespace

std::optional<QUuid> parseUuid(QStringView text)
{
    return parseUuidText(text.size(), [text](qsizetype i) { return char32_t(text[i].unicode()); });
}

std::optional<QUuid> parseUuid(QByteArrayView utf8)
{
    // A byte outside ASCII is no hexadecimal digit, so no text the other overload accepts is
    // lost and none it refuses is taken.
    return parseUuidText(utf8.size(), [utf8](qsizetype i) { return char32_t(uchar(utf8[i])); });
}

double unixSeconds(const QDateTime &date)
{
    return double(date.toMSecsSinceEpoch()) / 1000.0;
}

QDateTime fromUnixSeconds(double seconds)
{
    if (!std::isfinite(seconds))
        seconds = 0;
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)), Qt::UTC);
}

double referenceSeconds(const QDateTime &date)
{
    return unixSeconds(date) - referenceDateOffset;
}

QDateTime fromReferenceSeconds(double seconds)
{
    return fromUnixSeconds(seconds + referenceDateOffset);
}

QString urlText(const QUrl &url)
{
    // Qt leaves "[" and "]" of a path as they are; the stored form of a file URL encodes
    // every character a path segment may not hold as it is.
    if (url.isLocalFile() && url.host().isEmpty() && !url.hasQuery() && !url.hasFragment()) {
        static const QByteArray pathCharacters = "!$&'()*+,;=:@/";
        return QStringLiteral("file://") +
            QString::fromLatin1(url.path(QUrl::FullyDecoded).toUtf8().toPercentEncoding(pathCharacters));
    }
    return url.toString(QUrl::FullyEncoded);
}

std::optional<QUrl> parseUrl(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    // Qt keeps "%5B" and "[" apart; both forms of a path name the same file.
    if (url.isLocalFile() && url.host().isEmpty() && !url.hasQuery() && !url.hasFragment())
        return QUrl::fromLocalFile(url.toLocalFile());
    return url;
}

QByteArray compactJson(const QJsonDocument &document)
{
    QByteArray json = document.toJson(QJsonDocument::Compact);
    json.replace("/", "\\/");
    return json;
}

} // namespace StoredForms
