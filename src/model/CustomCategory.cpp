#include "model/CustomCategory.h"

#include "model/JsonFields.h"
#include "model/StoredForms.h"

QJsonObject CustomCategory::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), StoredForms::uuidText(id)},
        {QStringLiteral("name"), name},
        {QStringLiteral("sfSymbol"), sfSymbol},
        {QStringLiteral("colorHex"), colorHex},
    };
}

std::optional<CustomCategory> CustomCategory::fromJson(const QJsonValue &value, QString *error)
{
    if (!value.isObject()) {
        if (error)
            *error = QStringLiteral("category is not an object");
        return std::nullopt;
    }
    JsonFields fields(value.toObject());
    CustomCategory category;
    category.id = fields.uuid("id");
    category.name = fields.string("name");
    category.sfSymbol = fields.string("sfSymbol");
    category.colorHex = fields.string("colorHex");
    if (!fields.ok()) {
        if (error)
            *error = fields.error();
        return std::nullopt;
    }
    return category;
}

QJsonArray CustomCategory::listToJson(const QList<CustomCategory> &list)
{
    QJsonArray array;
    for (const auto &category : list)
        array.append(category.toJson());
    return array;
}

std::optional<QList<CustomCategory>> CustomCategory::listFromJson(const QJsonValue &value, QString *error)
{
    if (!value.isArray()) {
        if (error)
            *error = QStringLiteral("categories are not an array");
        return std::nullopt;
    }
    QList<CustomCategory> list;
    for (const QJsonValue &item : value.toArray()) {
        auto category = fromJson(item, error);
        if (!category)
            return std::nullopt;
        list.append(std::move(*category));
    }
    return list;
}

size_t qHash(const CustomCategory &category, size_t seed) noexcept
{
    return qHashMulti(seed, category.id, category.name, category.sfSymbol, category.colorHex);
}
