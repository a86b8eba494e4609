#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <utility>

// Closed sets are stored by their text raw values. Each enum specialises RawValues with
// its cases in declaration order; the helpers below give the raw text, the case for a text
// (exact, case-sensitive) and the list of all cases.
template<typename E>
struct RawValues;

template<typename E>
QString rawValue(E value)
{
    for (const auto &[item, text] : RawValues<E>::table) {
        if (item == value)
            return QString::fromLatin1(text);
    }
    return {};
}

template<typename E>
std::optional<E> fromRawValue(QStringView text)
{
    for (const auto &[item, raw] : RawValues<E>::table) {
        if (text == QLatin1StringView(raw))
            return item;
    }
    return std::nullopt;
}

template<typename E>
constexpr auto allCases()
{
    constexpr auto &table = RawValues<E>::table;
    std::array<E, table.size()> cases{};
    for (std::size_t i = 0; i < table.size(); ++i)
        cases[i] = table[i].first;
    return cases;
}
