/*
 * Cleans transcript text and reshapes it for display or pasting. clean strips noise markers, drops
 * filler words and immediate repeats (words compared by their punctuation-trimmed lower-case key),
 * then formatProse splits the rest into sentences, capitalises each, ends it with a period unless
 * it already ends in ., ! or ?, and groups them into paragraphs that break before a sentence
 * opening with a transition marker. When fewer than two sentences are found, the text is cut
 * before transition words instead. bullets and tasks prefix each sentence, and email wraps the
 * text in a greeting and sign-off.
 */
#include "services/text/Cleaner.h"

#include "model/NoiseMarkers.h"
#include "services/text/IcuRegex.h"
#include "services/text/SentenceSplitter.h"

#include <QSet>
#include <QTextBoundaryFinder>

namespace {

// Case-insensitive and whole-word; compiled once on first use and shared by every later call.
const IcuRegex &transitionPattern()
{
    static const IcuRegex pattern(QStringLiteral(
        R"((?i)\b(also|another thing|next|then|finally|lastly|first|second|third|one thing|the main thing|for example)\b)"));
    return pattern;
}

// Reads the code point at index, joining a valid surrogate pair; a lone surrogate comes back as
// its own unit.
char32_t codePointAt(QStringView text, qsizetype index)
{
    const QChar c = text[index];
    if (c.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[index + 1]);
    return c.unicode();
}

// Mirror of codePointAt for the code point ending just before end, so trailing punctuation outside
// the BMP is removed as one unit.
char32_t codePointBefore(QStringView text, qsizetype end)
{
    const QChar c = text[end - 1];
    if (c.isLowSurrogate() && end >= 2 && text[end - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(text[end - 2], c);
    return c.unicode();
}

// Strips punctuation code points from both ends; e.g. "(hello)!" becomes "hello", and a word made
// only of punctuation becomes empty.
QStringView trimPunctuation(QStringView word)
{
    qsizetype start = 0;
    qsizetype end = word.size();
    while (start < end) {
        const char32_t cp = codePointAt(word, start);
        if (!QChar::isPunct(cp))
            break;
        start += QChar::requiresSurrogates(cp) ? 2 : 1;
    }
    while (end > start) {
        const char32_t cp = codePointBefore(word, end);
        if (!QChar::isPunct(cp))
            break;
        end -= QChar::requiresSurrogates(cp) ? 2 : 1;
    }
    return word.mid(start, end - start);
}

// Length of the first user-perceived character (grapheme cluster).
qsizetype firstGraphemeLength(const QString &text)
{
    // Clusters are short; looking at a bounded prefix keeps this constant-time on long sentences.
    const QString head = text.left(64);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, head);
    const qsizetype next = finder.toNextBoundary();
    // For empty text toNextBoundary finds no boundary, and the fallback gives the whole length, 0.
    return next > 0 ? next : text.size();
}

QString lastGrapheme(const QString &text)
{
    // Only the last 64 units are searched; the first boundary back from the end marks where the
    // last cluster begins.
    const qsizetype offset = qMax<qsizetype>(0, text.size() - 64);
    const QString tail = text.mid(offset);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, tail);
    finder.toEnd();
    const qsizetype previous = finder.toPreviousBoundary();
    return tail.mid(previous < 0 ? 0 : previous);
}

QString capitalised(const QString &text)
{
    const qsizetype firstLength = firstGraphemeLength(text);
    // Upper-casing the whole first cluster keeps a letter with combining marks together; toUpper
    // may change the length of that part.
    return text.left(firstLength).toUpper() + text.mid(firstLength);
}

QString formatSentence(const QString &sentence)
{
    QString formatted = capitalised(sentence);
    const QString last = lastGrapheme(formatted);
    // Example: "call bob" becomes "Call bob." while "Done!" keeps its ending.
    if (last != QLatin1String(".") && last != QLatin1String("!") && last != QLatin1String("?"))
        formatted.append(QLatin1Char('.'));
    return formatted;
}

QString firstWord(const QString &item)
{
    // An empty or all-space item gives an empty word, which tasks treats as no action.
    const QStringList pieces = item.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QString() : pieces.first();
}

} // namespace

const QSet<QString> &Cleaner::fillerWords()
{
    static const QSet<QString> words{QStringLiteral("um"), QStringLiteral("uh"),  QStringLiteral("ah"),
                                     QStringLiteral("er"), QStringLiteral("hmm"), QStringLiteral("mhm")};
    return words;
}

const QSet<QString> &Cleaner::transitionMarkers()
{
    static const QSet<QString> markers{
        QStringLiteral("also"),       QStringLiteral("another"),        QStringLiteral("next"),
        QStringLiteral("then"),       QStringLiteral("finally"),        QStringLiteral("lastly"),
        QStringLiteral("first"),      QStringLiteral("second"),         QStringLiteral("third"),
        QStringLiteral("one thing"),  QStringLiteral("the main thing"), QStringLiteral("action item"),
        QStringLiteral("for example")};
    return markers;
}

const QSet<QString> &Cleaner::actionVerbs()
{
    static const QSet<QString> verbs{
        QStringLiteral("add"),     QStringLiteral("build"),     QStringLiteral("call"),
        QStringLiteral("check"),   QStringLiteral("clean"),     QStringLiteral("complete"),
        QStringLiteral("contact"), QStringLiteral("create"),    QStringLiteral("delete"),
        QStringLiteral("design"),  QStringLiteral("email"),     QStringLiteral("fix"),
        QStringLiteral("follow"),  QStringLiteral("implement"), QStringLiteral("install"),
        QStringLiteral("make"),    QStringLiteral("move"),      QStringLiteral("notify"),
        QStringLiteral("open"),    QStringLiteral("prepare"),   QStringLiteral("publish"),
        QStringLiteral("remove"),  QStringLiteral("review"),    QStringLiteral("schedule"),
        QStringLiteral("send"),    QStringLiteral("set"),       QStringLiteral("share"),
        QStringLiteral("test"),    QStringLiteral("update"),    QStringLiteral("upgrade"),
        QStringLiteral("write")};
    return verbs;
}

QString Cleaner::wordKey(QStringView word)
{
    // Example: "Um," and "um" both give the key "um", which is how fillers and repeats are found.
    return trimPunctuation(word).toString().toLower();
}

// The model's display text uses the same rules, so both go through one implementation.
QString Cleaner::collapseWhitespace(const QString &text)
{
    return NoiseMarkers::collapseWhitespace(text);
}

QString Cleaner::stripNoise(const QString &text)
{
    return NoiseMarkers::strip(text);
}

QString Cleaner::clean(const QString &text)
{
    // Noise markers go first, so the sentence starts found below are offsets in the stripped text.
    const QString stripped = stripNoise(text);
    if (stripped.isEmpty())
        return QString();

    // Where a dropped word began a sentence, the word that now begins it takes the capital:
    // sentence breaks are not found again before a lower-case word.
    QSet<qsizetype> sentenceStarts;
    // Offsets where each sentence starts, compared below with each word's offset.
    for (const SentenceSplitter::Range &range : SentenceSplitter::ranges(stripped))
        sentenceStarts.insert(range.start);
    QStringList kept;
    QString lastKey;
    bool haveLastKey = false;
    bool capitaliseNext = false;
    // Words are views into stripped, so a pointer difference gives each word's offset.
    for (QStringView word : QStringView(stripped).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString key = wordKey(word);
        // A word is dropped when it is a filler or shares the last kept word's key; dropped words
        // leave lastKey alone, so "the the, the plan" keeps one "the".
        if (fillerWords().contains(key) || (haveLastKey && key == lastKey)) {
            const qsizetype offset = word.data() - stripped.constData();
            // The flag survives several dropped words in a row; offset 0 is skipped because the
            // first sentence is capitalised later by formatSentence anyway.
            capitaliseNext = capitaliseNext || (offset > 0 && sentenceStarts.contains(offset));
            continue;
        }
        kept.append(capitaliseNext ? capitalised(word.toString()) : word.toString());
        capitaliseNext = false;
        lastKey = key;
        haveLastKey = true;
    }
    // When every word was dropped, e.g. the text held only fillers, the result is empty text, not
    // a lone period.
    if (kept.isEmpty())
        return QString();
    return formatProse(kept.join(QLatin1Char(' ')));
}

QString Cleaner::formatProse(const QString &text)
{
    const QString collapsed = collapseWhitespace(text);
    if (collapsed.isEmpty())
        return QString();
    QStringList formatted;
    for (const QString &sentence : sentences(collapsed))
        formatted.append(formatSentence(sentence));
    // Sentences are capitalised and punctuated before grouping; the transition check lower-cases
    // them, so capitals do not affect paragraph breaks.
    return paragraphs(formatted).join(QStringLiteral("\n\n"));
}

QStringList Cleaner::sentences(const QString &text)
{
    // Fewer than two sentences means punctuation gave nothing to split on, so transition words are
    // tried as cut points instead.
    const QStringList found = SentenceSplitter::trimmedSentences(text);
    if (found.size() < 2)
        return splitAtTransitions(text);
    return found;
}

QStringList Cleaner::splitAtTransitions(const QString &text)
{
    // A pattern that failed to compile leaves the text as a single piece.
    if (!transitionPattern().isValid())
        return {text};
    const QList<IcuRegex::Match> matches = transitionPattern().findAll(text);
    // One match gives no cut: pieces run from one match to the next, and any text before the first
    // match joins the first piece.
    if (matches.size() < 2)
        return {text};
    QStringList cuts;
    qsizetype start = 0;
    // Example: "first buy milk then call mom finally rest" cuts at "then" and "finally" into
    // "first buy milk", "then call mom" and "finally rest".
    for (qsizetype i = 1; i <= matches.size(); ++i) {
        const qsizetype end = i < matches.size() ? matches[i].whole.start : text.size();
        const QString piece = QStringView(text).mid(start, end - start).trimmed().toString();
        if (!piece.isEmpty())
            cuts.append(piece);
        start = end;
    }
    return cuts;
}

bool Cleaner::startsWithTransition(const QString &sentence)
{
    const QString lower = sentence.toLower();
    // A marker matches the whole lower-cased sentence or a prefix followed by a space, so "Then
    // we" matches while "Then." and "Thence" do not.
    for (const QString &marker : transitionMarkers()) {
        if (lower == marker)
            return true;
        if (lower.size() > marker.size() && lower.startsWith(marker) &&
            lower[marker.size()] == QLatin1Char(' '))
            return true;
    }
    return false;
}

QStringList Cleaner::paragraphs(const QStringList &sentences)
{
    // Fewer than three sentences always make one paragraph; no sentences make none.
    if (sentences.size() < 3)
        return sentences.isEmpty() ? QStringList() : QStringList{sentences.join(QLatin1Char(' '))};
    QStringList result;
    QStringList group;
    for (const QString &sentence : sentences) {
        // A transition starts a new paragraph only once the group holds something, so a leading
        // transition creates no empty paragraph.
        if (startsWithTransition(sentence) && !group.isEmpty()) {
            result.append(group.join(QLatin1Char(' ')));
            group.clear();
        }
        group.append(sentence);
    }
    result.append(group.join(QLatin1Char(' ')));
    return result;
}

QStringList Cleaner::sentenceItems(const QString &text)
{
    const QStringList found = SentenceSplitter::trimmedSentences(text);
    // Non-empty text in which no sentence is found becomes one item as it stands.
    if (!found.isEmpty())
        return found;
    return text.isEmpty() ? QStringList() : QStringList{text};
}

QString Cleaner::bullets(const QString &text)
{
    const QStringList items = sentenceItems(text);
    // Empty input is returned unchanged.
    if (items.isEmpty())
        return text;
    QStringList lines;
    lines.reserve(items.size());
    for (const QString &item : items)
        lines.append(QStringLiteral("\u2022 ") + item);
    return lines.join(QLatin1Char('\n'));
}

QString Cleaner::tasks(const QString &text)
{
    const QStringList items = sentenceItems(text);
    if (items.isEmpty())
        return text;
    QStringList lines;
    lines.reserve(items.size());
    for (const QString &item : items) {
        const QString word = firstWord(item);
        // Example: "Email Sam." has key "email" and becomes "- [ ] Email Sam."; "Maybe later."
        // gets a plain bullet.
        const bool isAction = !word.isEmpty() && actionVerbs().contains(wordKey(word));
        lines.append((isAction ? QStringLiteral("- [ ] ") : QStringLiteral("\u2022 ")) + item);
    }
    return lines.join(QLatin1Char('\n'));
}

QString Cleaner::email(const QString &text, const QString &name)
{
    // An empty name leaves the sign-off as just "Best,".
    const QString signOff = name.isEmpty() ? QStringLiteral("Best,") : QStringLiteral("Best,\n") + name;
    return QStringLiteral("Hi,\n\n") + text + QStringLiteral("\n\n") + signOff;
}
