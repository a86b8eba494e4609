/*
 * Converts a user category to a JSON object with four keys and back, and a list of categories to
 * an array and back through JsonList. Reading goes through JsonFields, which records the first
 * fault, and a category comes back only when all four fields read well.
 */
#include "model/CustomCategory.h"

#include "model/JsonFields.h"
#include "model/JsonList.h"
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
    // Every field is read before ok() is checked, so the error reports the first bad field. A
    // failed field leaves an empty value, which is discarded with the whole category.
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
    return JsonList::toJson(list);
}

std::optional<QList<CustomCategory>> CustomCategory::listFromJson(const QJsonValue &value, QString *error)
{
    return JsonList::fromJson<CustomCategory>(value, QStringLiteral("categories are not an array"), error);
}

size_t qHash(const CustomCategory &category, size_t seed) noexcept
{
    return qHashMulti(seed, category.id, category.name, category.sfSymbol, category.colorHex);
}
