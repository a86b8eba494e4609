/*
 * Builds a TranscriberError whose what() text is picked from the code, with a general
 * model-failure text for any value outside the enum.
 */
#include "services/speech/TranscriberError.h"

namespace {

const char *describe(TranscriberError::Code code)
{
    switch (code) {
    case TranscriberError::Code::notReady:
        return "The speech model is not loaded yet.";
    case TranscriberError::Code::speechEngineUnavailable:
        return "The speech engine is not available.";
    }
    return "The speech model failed.";
}

} // namespace

TranscriberError::TranscriberError(Code code)
    : std::runtime_error(describe(code))
    , m_code(code)
{
}
