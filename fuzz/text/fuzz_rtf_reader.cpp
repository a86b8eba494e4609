#include "services/text/RichTextDocument.h"
#include "services/text/RtfReader.h"
#include "services/text/RtfWriter.h"

#include <cstdlib>

// Any bytes: the reader returns a document or an error. A document read once must survive a
// write and a second read unchanged, so the writer and the reader agree on everything read.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<RichTextDocument> document =
        RtfReader::read(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!document)
        return 0;
    const QByteArray written = RtfWriter::write(*document);
    const std::optional<RichTextDocument> again = RtfReader::read(written);
    if (!again || !(*again == *document))
        std::abort();
    return 0;
}
