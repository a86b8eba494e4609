/*
 * Keeps note titles case-folded and sorted so typed starts can be found quickly. of() folds each
 * non-empty title and sorts by folded text, then by row; firstFrom() folds the typed text alike,
 * bounds the titles that begin with it by two binary searches and scans just that run.
 */
#include "views/main/TitleIndex.h"

#include <algorithm>

QString TitleIndex::folded(QStringView text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t codePoint = text[i].unicode();
        // A high surrogate followed by a low one is read as one code point; a lone surrogate is
        // folded as it is.
        if (QChar::isHighSurrogate(codePoint) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        const char32_t fold = QChar::toCaseFolded(codePoint);
        if (QChar::requiresSurrogates(fold)) {
            result.append(QChar(QChar::highSurrogate(fold)));
            result.append(QChar(QChar::lowSurrogate(fold)));
        } else {
            result.append(QChar(char16_t(fold)));
        }
    }
    return result;
}

TitleIndex TitleIndex::of(const QList<Note> &notes)
{
    TitleIndex index;
    index.m_rowCount = int(notes.size());
    index.m_titles.reserve(notes.size());
    for (int row = 0; row < notes.size(); ++row) {
        const std::optional<QString> &title = notes.at(row).title;
        if (title && !title->isEmpty())
            index.m_titles.push_back({folded(*title), row});
    }
    std::sort(index.m_titles.begin(), index.m_titles.end(), [](const Title &a, const Title &b) {
        const int order = QStringView(a.folded).compare(QStringView(b.folded));
        // Equal folded titles keep row order.
        return order != 0 ? order < 0 : a.row < b.row;
    });
    return index;
}

int TitleIndex::firstFrom(int from, QStringView start) const
{
    const QString wanted = folded(start);
    // The titles that start with the text stand together: those that compare equal to it when
    // cut to its length.
    const auto cutCompare = [&wanted](const QString &title) {
        return QStringView(title).left(wanted.size()).compare(QStringView(wanted));
    };
    // Cutting sorted titles to the typed length keeps them in order, so the matches form one run
    // that partition_point can bound.
    const auto first = std::partition_point(m_titles.cbegin(), m_titles.cend(),
                                            [&](const Title &title) { return cutCompare(title.folded) < 0; });
    const auto end = std::partition_point(first, m_titles.cend(),
                                          [&](const Title &title) { return cutCompare(title.folded) == 0; });
    // The lowest matching row at or after from wins, else the lowest overall for the wrap: matches
    // at rows 2, 7 and 9 give 9 from 8 and 2 from 10.
    int after = -1;
    int lowest = -1;
    for (auto title = first; title != end; ++title) {
        if (title->row >= from && (after < 0 || title->row < after))
            after = title->row;
        if (lowest < 0 || title->row < lowest)
            lowest = title->row;
    }
    return after >= 0 ? after : lowest;
}
