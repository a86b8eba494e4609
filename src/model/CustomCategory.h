/*
 * Holds a user-made category as plain fields with memberwise equality, a JSON form for storage,
 * and a hash over all four fields.
 */
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUuid>

#include <optional>

// A category made by the user in the settings.
struct CustomCategory
{
    QUuid id;
    QString name;
    QString sfSymbol;
    QString colorHex;

    friend bool operator==(const CustomCategory &, const CustomCategory &) = default;

    QJsonObject toJson() const;
    static std::optional<CustomCategory> fromJson(const QJsonValue &value, QString *error = nullptr);
    static QJsonArray listToJson(const QList<CustomCategory> &list);
    static std::optional<QList<CustomCategory>> listFromJson(const QJsonValue &value,
                                                             QString *error = nullptr);
};

// The hash covers the same fields as operator==, so equal categories hash alike.
size_t qHash(const CustomCategory &category, size_t seed = 0) noexcept;

Q_DECLARE_METATYPE(CustomCategory)
