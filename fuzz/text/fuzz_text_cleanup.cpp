/*
 * Decodes fuzzer bytes as UTF-8, then runs the raw and the cleaned text through each step, reusing
 * input slices as user name, slot word and template prefix; results are discarded, so only
 * crashes, hangs or runaway growth count.
 */
#include "services/text/Categorizer.h"
#include "services/text/Cleaner.h"
#include "services/text/TemplateEngine.h"

#include <QString>

// Any UTF-8 text through every clean-up step; nothing may crash, hang or grow without bound.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString cleaned = Cleaner::clean(text);
    Cleaner::bullets(cleaned);
    Cleaner::tasks(cleaned);
    Cleaner::email(cleaned, text.left(8));
    Cleaner::bullets(text);
    Cleaner::tasks(text);
    Cleaner::formatProse(text);
    parseSpokenSlots(text, {QStringLiteral("yesterday"), QStringLiteral("today"), text.left(6)});
    Categorizer::categorize(text);
    Template multiSlot;
    // Up to 40 input characters lead the body, so the template text itself is fuzzed, not only the
    // transcript filling it.
    multiSlot.body = text.left(40) + QStringLiteral("{{a}} {{b}}");
    multiSlot.slotOrder = {QStringLiteral("a"), QStringLiteral("b")};
    renderTemplate(text, multiSlot, QString());
    Template oneSlot;
    oneSlot.body = QStringLiteral("// {{content}}");
    oneSlot.cleanupStyle = CleanupStyle::tasks;
    renderTemplate(text, oneSlot, QString());
    return 0;
}
