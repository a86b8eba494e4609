#pragma once

#include <QString>
#include <QStringList>

#include <algorithm>
#include <ostream>
#include <string>

// Readable GoogleTest output: Qt strings as text, and the rows of test tables by their name.

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList &list, std::ostream *out)
{
    *out << '[';
    for (qsizetype i = 0; i < list.size(); ++i)
        *out << (i ? ", \"" : "\"") << list[i].toStdString() << '"';
    *out << ']';
}

namespace testsupport {

template<typename Row>
concept NamedRow = requires(const Row &row, std::ostream &out)
{
    out << row.name;
};

// GoogleTest finds printers next to the printed type: a table brings this one into its own
// namespace with `using testsupport::PrintTo;`.
template<NamedRow Row>
void PrintTo(const Row &row, std::ostream *out)
{
    *out << row.name;
}

// A row's name as the name of its test, which GoogleTest takes only of letters, digits and
// underscores: `INSTANTIATE_TEST_SUITE_P(..., testsupport::RowTestName())`.
struct RowTestName
{
    template<typename Info>
    std::string operator()(const Info &info) const
    {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    }
};

} // namespace testsupport
