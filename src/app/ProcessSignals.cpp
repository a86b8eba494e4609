/*
 * Ignores SIGXFSZ so a write past the file-size limit fails rather than killing the process.
 */
#include "app/ProcessSignals.h"

#include <csignal>

namespace ProcessSignals {

void install()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace ProcessSignals
