/*
 * Sets the flag before emitting, so slots already see isCancelled true; repeat calls emit nothing.
 */
#include "services/speech/DownloadCancellation.h"

void DownloadCancellation::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    Q_EMIT cancelled();
}
