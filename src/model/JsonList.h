#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// The JSON array form of a list of records, each with toJson() and a static
// fromJson(const QJsonValue &, QString *error).
namespace JsonList {

template<typename Record>
QJsonArray toJson(const QList<Record> &list)
{
    QJsonArray array;
    for (const Record &record : list)
        array.append(record.toJson());
    return array;
}

// The whole list or none: one faulty item refuses the list, with *error naming the fault
// (notAnArray when the value is no array at all).
template<typename Record>
std::optional<QList<Record>> fromJson(const QJsonValue &value, const QString &notAnArray, QString *error)
{
    if (!value.isArray()) {
        if (error)
            *error = notAnArray;
        return std::nullopt;
    }
    const QJsonArray array = value.toArray();
    QList<Record> list;
    list.reserve(array.size());
    for (const QJsonValue &item : array) {
        std::optional<Record> record = Record::fromJson(item, error);
        if (!record)
            return std::nullopt;
        list.append(std::move(*record));
    }
    return list;
}

} // namespace JsonList
