/*
 * Fills a template's placeholders from a spoken transcript. parseSpokenSlots finds spoken labels
 * with a cached case-insensitive pattern and keeps the first occurrence of each. It gives every
 * kept label the text up to the next kept label. renderTemplate substitutes these slots into the
 * body, writes [name] for a slot with no text, then cleans either each slot or the whole styled
 * body, depending on the number of slots.
 */
#include "services/text/TemplateEngine.h"

#include "services/text/Cleaner.h"
#include "services/text/IcuRegex.h"

#include <QSet>

#include <memory>
#include <mutex>

namespace {

// Templates keep the same few label lists, so each pattern is compiled once and reused. The
// pattern is shared, not lent: another thread may clear the cache while it is in use.
std::shared_ptr<const IcuRegex> labelPattern(const QStringList &labels)
{
    static std::mutex mutex;
    static QHash<QStringList, std::shared_ptr<const IcuRegex>> cache;
    std::lock_guard lock(mutex);
    auto it = cache.find(labels);
    if (it == cache.end()) {
        QStringList escaped;
        escaped.reserve(labels.size());
        for (const QString &label : labels)
            escaped.append(IcuRegex::escape(label));
        // For the labels Yesterday and Today this gives (?i)\b(Yesterday|Today)\b:?\s*. Because
        // the whole match also takes the colon and the spaces, the slot text begins after them.
        const QString pattern =
            QStringLiteral(R"((?i)\b()") + escaped.join(QLatin1Char('|')) + QStringLiteral(R"()\b:?\s*)");
        // Once the cache passes 64 entries it is emptied entirely, which keeps it bounded; entries
        // already handed out stay alive through their shared_ptr.
        if (cache.size() > 64)
            cache.clear();
        it = cache.insert(labels, std::make_shared<const IcuRegex>(pattern));
    }
    return it.value();
}

} // namespace

QHash<QString, QString> parseSpokenSlots(const QString &text, const QStringList &labels)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    // A single label takes the whole text, so no pattern is needed.
    if (labels.size() == 1)
        return {{labels.first(), trimmed}};
    if (labels.isEmpty())
        return {{QStringLiteral("content"), trimmed}};

    const std::shared_ptr<const IcuRegex> shared = labelPattern(labels);
    const IcuRegex &pattern = *shared;
    // An invalid pattern or no spoken label puts everything into the first label.
    if (!pattern.isValid())
        return {{labels.first(), trimmed}};
    const QList<IcuRegex::Match> matches = pattern.findAll(trimmed);
    if (matches.isEmpty())
        return {{labels.first(), trimmed}};

    struct Kept
    {
        QString label;
        qsizetype start;
        qsizetype textStart;
    };
    QList<Kept> kept;
    QSet<QString> seen;
    for (const IcuRegex::Match &match : matches) {
        // The captured label is taken from entry 0 of groups; a match without a valid span there
        // is skipped.
        const IcuRegex::Span group = match.groups.value(0);
        if (!group.isValid())
            continue;
        const QString spoken = trimmed.mid(group.start, group.end - group.start).toLower();
        // Only the first time a label is spoken starts a slot. In "Today: a. Today: b." the second
        // "Today" is skipped, so it stays inside the first slot's text.
        if (seen.contains(spoken))
            continue;
        seen.insert(spoken);
        // With labels that repeat ignoring case, the first of them receives the text.
        for (const QString &label : labels) {
            if (label.toLower() == spoken) {
                kept.append({label, match.whole.start, match.whole.end});
                break;
            }
        }
    }

    QHash<QString, QString> filled;
    // Each slot runs from the end of its label match to the start of the next kept label, in
    // spoken order. "Yesterday fixed bugs Today tests" gives Yesterday = "fixed bugs" and Today =
    // "tests". Any text before the first label is dropped.
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const qsizetype end = i + 1 < kept.size() ? kept[i + 1].start : trimmed.size();
        const QString slotText = trimmed.mid(kept[i].textStart, end - kept[i].textStart).trimmed();
        if (!slotText.isEmpty())
            filled.insert(kept[i].label, slotText);
    }
    return filled;
}

QString renderTemplate(const QString &transcript, const Template &tmpl, const QString &senderName)
{
    // A template with no slot order is treated as having the single slot "content".
    const QStringList labels =
        tmpl.slotOrder.isEmpty() ? QStringList{QStringLiteral("content")} : tmpl.slotOrder;
    QHash<QString, QString> values = parseSpokenSlots(transcript, labels);
    const bool multiSlot = labels.size() >= 2;
    if (multiSlot) {
        for (QString &value : values)
            value = Cleaner::clean(value);
    }

    QString body = tmpl.body;
    // A placeholder with no spoken value becomes a visible marker: {{Today}} turns into [Today].
    for (const QString &name : tmpl.placeholderNames()) {
        const auto value = values.constFind(name);
        body.replace(QStringLiteral("{{") + name + QStringLiteral("}}"),
                     value != values.cend() ? *value : QLatin1Char('[') + name + QLatin1Char(']'));
    }

    // With one slot the body is cleaned and styled as a whole. With several slots only the slot
    // values were cleaned, so the body's own layout stays as written.
    if (!multiSlot) {
        body = Cleaner::clean(body);
        switch (tmpl.cleanupStyle) {
        case CleanupStyle::clean:
            break;
        case CleanupStyle::bullets:
            body = Cleaner::bullets(body);
            break;
        case CleanupStyle::tasks:
            body = Cleaner::tasks(body);
            break;
        case CleanupStyle::email:
            body = Cleaner::email(body, senderName);
            break;
        }
    }
    return body.trimmed();
}
