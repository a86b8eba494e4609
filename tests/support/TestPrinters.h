#pragma once

#include <QString>
#include <QStringList>

#include <ostream>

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

} // namespace testsupport
