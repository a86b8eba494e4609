#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringView>
#include <QUrl>
#include <QUuid>

#include <optional>

// The stored forms shared by the database columns, the JSON records and the settings:
// upper-case UUID text, times as seconds (since 1970 in columns, since 2001 inside JSON),
// URLs as absolute text.
namespace StoredForms {

// Seconds between 1970-01-01 and 2001-01-01 00:00:00 UTC, the JSON records' reference date.
inline constexpr double referenceDateOffset = 978307200.0;

QString uuidText(const QUuid &uuid);
// Canonical 8-4-4-4-12 text in either letter case; anything else gives none.
std::optional<QUuid> parseUuid(QStringView text);
std::optional<QUuid> parseUuid(QByteArrayView utf8);

double unixSeconds(const QDateTime &date);
QDateTime fromUnixSeconds(double seconds);
double referenceSeconds(const QDateTime &date);
QDateTime fromReferenceSeconds(double seconds);

QString urlText(const QUrl &url);
// An absolute URL from its text; none when the text is no URL.
std::optional<QUrl> parseUrl(const QString &text);

// Compact JSON as the stored records are written: no added white space, every forward
// slash inside a string escaped (outside strings JSON has no slash, so a plain replace is
// exact).
QByteArray compactJson(const QJsonDocument &document);
inline QByteArray compactJson(const QJsonArray &array)
{
    return compactJson(QJsonDocument(array));
}
inline QByteArray compactJson(const QJsonObject &object)
{
    return compactJson(QJsonDocument(object));
}

} // namespace StoredForms
