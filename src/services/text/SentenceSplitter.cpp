/*
 * Splits text into sentence ranges with ICU's root-locale sentence break iterator, wrapping the
 * QString's UTF-16 buffer in a UText. ranges turns consecutive break positions into ranges;
 * trimmedSentences slices the text by them and trims each piece. On any ICU failure the whole text
 * comes back as one range.
 */
#include "services/text/SentenceSplitter.h"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <memory>

namespace {

// Creating a break iterator loads ICU's rules; each thread keeps one and re-targets it.
icu::BreakIterator *sentenceIterator()
{
    // The lambda runs once per thread. If creation fails, the pointer stays null and ranges falls
    // back on every call.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> created(
            icu::BreakIterator::createSentenceInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status))
            created.reset();
        return created;
    }();
    return iterator.get();
}

} // namespace

QList<SentenceSplitter::Range> SentenceSplitter::ranges(const QString &text)
{
    QList<Range> result;
    if (text.isEmpty())
        return result;
    icu::BreakIterator *iterator = sentenceIterator();
    UErrorCode status = U_ZERO_ERROR;
    // ICU offsets are UTF-16 code units, the same as QString indices, so the ranges index text
    // directly.
    UText *ut =
        utext_openUChars(nullptr, reinterpret_cast<const UChar *>(text.utf16()), text.size(), &status);
    if (!iterator || U_FAILURE(status)) {
        if (ut)
            utext_close(ut);
        result.append({0, text.size()});
        return result;
    }
    iterator->setText(ut, status);
    if (U_FAILURE(status)) {
        utext_close(ut);
        result.append({0, text.size()});
        return result;
    }
    int32_t start = iterator->first();
    // The breaks pair up into ranges. For "Hi. Bye." the breaks are 0, 4 and 8, giving {0,4} and
    // {4,8}; the space after "Hi." stays in the first range.
    for (int32_t end = iterator->next(); end != icu::BreakIterator::DONE; end = iterator->next()) {
        result.append({start, end});
        start = end;
    }
    // The iterator keeps a pointer to the UText; point it at nothing before the text goes away.
    iterator->setText(icu::UnicodeString());
    utext_close(ut);
    return result;
}

QStringList SentenceSplitter::trimmedSentences(const QString &text)
{
    QStringList sentences;
    for (const Range &range : ranges(text)) {
        const QString sentence =
            QStringView(text).mid(range.start, range.end - range.start).trimmed().toString();
        if (!sentence.isEmpty())
            sentences.append(sentence);
    }
    return sentences;
}
