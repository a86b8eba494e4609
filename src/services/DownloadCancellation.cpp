/*
 * Flags the download cancelled and emits cancelled only on the first call.
 */
#include "services/DownloadCancellation.h"

void DownloadCancellation::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    emit cancelled();
}
