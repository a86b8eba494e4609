/*
 * Implements the typed getters of a JSON record reader. On a bad field, each getter returns a
 * default and records the fault through fail(). Required getters treat a missing key and a null
 * value alike as missing. Optional getters return nullopt for either, and fail only when a value
 * is present but has the wrong form.
 */
#include "model/JsonFields.h"

#include "model/StoredForms.h"

#include <cmath>

JsonFields::JsonFields(const QJsonObject &object)
    : m_object(object)
{
}

// Only the first fault is kept. For example, a missing "id" gives the message "id": missing, and
// later faults are dropped.
void JsonFields::fail(const char *key, const char *why)
{
    if (m_error.isEmpty())
        m_error = QStringLiteral("\"%1\": %2").arg(QLatin1StringView(key), QLatin1StringView(why));
}

QJsonValue JsonFields::required(const char *key)
{
    const QJsonValue value = m_object.value(QLatin1StringView(key));
    if (value.isUndefined() || value.isNull())
        fail(key, "missing");
    return value;
}

QJsonValue JsonFields::optional(const char *key)
{
    return m_object.value(QLatin1StringView(key));
}

QString JsonFields::string(const char *key)
{
    const QJsonValue value = required(key);
    if (!value.isString()) {
        fail(key, "not a string");
        return {};
    }
    return value.toString();
}

std::optional<QString> JsonFields::optionalString(const char *key)
{
    const QJsonValue value = optional(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString()) {
        fail(key, "not a string");
        return std::nullopt;
    }
    return value.toString();
}

QUuid JsonFields::uuid(const char *key)
{
    // If string() already failed, its message stays, because fail() keeps the first.
    const auto uuid = StoredForms::parseUuid(string(key));
    if (!uuid) {
        fail(key, "not a UUID");
        return {};
    }
    return *uuid;
}

std::optional<QUuid> JsonFields::optionalUuid(const char *key)
{
    const auto text = optionalString(key);
    if (!text)
        return std::nullopt;
    const auto uuid = StoredForms::parseUuid(*text);
    if (!uuid)
        fail(key, "not a UUID");
    // A present but malformed id records a fault and still returns nullopt, the same as an absent
    // one. Only ok() tells the two apart.
    return uuid;
}

QDateTime JsonFields::date(const char *key)
{
    // A failed number() passes on 0, which is still converted; the record has already failed.
    return StoredForms::fromReferenceSeconds(number(key));
}

std::optional<QDateTime> JsonFields::optionalDate(const char *key)
{
    const QJsonValue value = optional(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isDouble()) {
        fail(key, "not a number");
        return std::nullopt;
    }
    return StoredForms::fromReferenceSeconds(value.toDouble());
}

QUrl JsonFields::url(const char *key)
{
    const auto url = StoredForms::parseUrl(string(key));
    if (!url) {
        fail(key, "not a URL");
        return {};
    }
    return *url;
}

std::optional<QUrl> JsonFields::optionalUrl(const char *key)
{
    const auto text = optionalString(key);
    if (!text)
        return std::nullopt;
    const auto url = StoredForms::parseUrl(*text);
    if (!url)
        fail(key, "not a URL");
    return url;
}

qint64 JsonFields::integer(const char *key)
{
    const double value = number(key);
    // A fractional value is refused: 2.5 fails, while 42.0 gives 42. So is any magnitude above
    // 9e15, which stays under the 2^53 limit where a double holds every integer exactly.
    if (value != std::trunc(value) || std::abs(value) > 9.0e15) {
        fail(key, "not an integer");
        return 0;
    }
    return qint64(value);
}

double JsonFields::number(const char *key)
{
    const QJsonValue value = required(key);
    if (!value.isDouble()) {
        fail(key, "not a number");
        return 0;
    }
    return value.toDouble();
}

bool JsonFields::boolean(const char *key)
{
    const QJsonValue value = required(key);
    if (!value.isBool()) {
        fail(key, "not a boolean");
        return false;
    }
    return value.toBool();
}

QJsonArray JsonFields::array(const char *key)
{
    const QJsonValue value = required(key);
    if (!value.isArray()) {
        fail(key, "not an array");
        return {};
    }
    return value.toArray();
}

QStringList JsonFields::strings(const char *key)
{
    QStringList result;
    const QJsonArray items = array(key);
    result.reserve(items.size());
    // One non-string item refuses the whole list, which comes back empty.
    for (const QJsonValue &item : items) {
        if (!item.isString()) {
            fail(key, "not an array of strings");
            return {};
        }
        result.append(item.toString());
    }
    return result;
}

std::optional<QByteArray> JsonFields::optionalBase64(const char *key)
{
    const auto text = optionalString(key);
    if (!text)
        return std::nullopt;
    // Abort mode fails on any invalid Base64 instead of skipping it. toLatin1 turns characters
    // outside Latin-1 into '?', which then fails to decode.
    auto decoded = QByteArray::fromBase64Encoding(text->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        fail(key, "not Base64");
        return std::nullopt;
    }
    return *decoded;
}
