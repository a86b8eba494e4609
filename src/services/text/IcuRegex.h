#pragma once

#include <QList>
#include <QString>

#include <memory>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class RegexPattern;
U_NAMESPACE_END

// One compiled ICU regular expression, matched against QStrings without copying them.
// The pattern is compiled once; matching is const and may run on several threads at once.
class IcuRegex
{
public:
    struct Span
    {
        qsizetype start = -1;
        qsizetype end = -1;
        bool isValid() const { return start >= 0; }
    };
    struct Match
    {
        Span whole;
        QList<Span> groups; // groups[0] is capture group 1
    };

    explicit IcuRegex(const QString &pattern, uint32_t flags = 0);
    ~IcuRegex();
    IcuRegex(const IcuRegex &) = delete;
    IcuRegex &operator=(const IcuRegex &) = delete;

    bool isValid() const { return m_pattern != nullptr; }

    // Every non-overlapping match, left to right; empty when the pattern is invalid.
    QList<Match> findAll(const QString &text) const;
    // Replaces every match with `replacement`, taken literally (no group references).
    QString replaceAll(const QString &text, const QString &replacement) const;

    // A pattern that matches `text` literally.
    static QString escape(const QString &text);

private:
    std::unique_ptr<icu::RegexPattern> m_pattern;
};
