#pragma once

#include "model/RawValue.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

// Reads the fields of one JSON record. A required key that is missing or null, or any
// value of the wrong type, marks the whole record as failed; optional keys read as absent
// when missing or null. Callers read every field, then check ok().
class JsonFields
{
public:
    explicit JsonFields(const QJsonObject &object);

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    QString string(const char *key);
    std::optional<QString> optionalString(const char *key);
    QUuid uuid(const char *key);
    std::optional<QUuid> optionalUuid(const char *key);
    QDateTime date(const char *key);
    std::optional<QDateTime> optionalDate(const char *key);
    QUrl url(const char *key);
    std::optional<QUrl> optionalUrl(const char *key);
    qint64 integer(const char *key);
    double number(const char *key);
    bool boolean(const char *key);
    QJsonArray array(const char *key);
    QStringList strings(const char *key);
    std::optional<QByteArray> optionalBase64(const char *key);

    template<typename E>
    E raw(const char *key, E fallback)
    {
        const auto value = fromRawValue<E>(string(key));
        if (!value) {
            fail(key, "not a known value");
            return fallback;
        }
        return *value;
    }

    template<typename E>
    std::optional<E> optionalRaw(const char *key)
    {
        const auto text = optionalString(key);
        if (!text)
            return std::nullopt;
        const auto value = fromRawValue<E>(*text);
        if (!value)
            fail(key, "not a known value");
        return value;
    }

    void fail(const char *key, const char *why);

private:
    QJsonValue required(const char *key);
    QJsonValue optional(const char *key);

    QJsonObject m_object;
    QString m_error;
};
