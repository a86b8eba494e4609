/*
 * Maps each note part to its slot in the writer array, compares and copies a part across its
 * fields, and works out who owns each part after a write. written combines index and same: a part
 * goes to the writer when the write names it or changes it.
 */
#include "storage/NoteParts.h"

namespace noteparts {

std::size_t index(NotePart part)
{
    switch (part) {
    case NotePart::title:
        return 0;
    case NotePart::text:
        return 1;
    case NotePart::category:
        return 2;
    }
    // Reached only for a value outside the three parts, which then uses the title slot.
    return 0;
}

bool same(const Note &a, const Note &b, NotePart part)
{
    switch (part) {
    case NotePart::title:
        return a.title == b.title;
    case NotePart::text:
        // The raw transcript is not part of text, so a change to it alone leaves text the same.
        return a.transcriptClean == b.transcriptClean &&
            a.formattedTranscriptData == b.formattedTranscriptData;
    case NotePart::category:
        return a.category == b.category && a.customCategoryId == b.customCategoryId &&
            a.categorySource == b.categorySource;
    }
    return true;
}

void copy(Note &to, const Note &from, NotePart part)
{
    switch (part) {
    case NotePart::title:
        to.title = from.title;
        break;
    case NotePart::text:
        to.transcriptClean = from.transcriptClean;
        to.formattedTranscriptData = from.formattedTranscriptData;
        break;
    case NotePart::category:
        to.category = from.category;
        to.customCategoryId = from.customCategoryId;
        to.categorySource = from.categorySource;
        break;
    }
}

NotePartWriters written(NotePartWriters writers, const Note &before, const Note &after, NoteParts sets,
                        quint64 writer)
{
    for (const NotePart part : all) {
        // Example: sets holds only title, and the write also changes category; slots 0 and 2 take
        // the writer, while slot 1 keeps its old writer.
        if (sets.testFlag(part) || !same(before, after, part))
            writers.at(index(part)) = writer;
    }
    return writers;
}

} // namespace noteparts
