#pragma once

#include <stdexcept>

// Failures of the speech-model driver itself (not of the engine).
class TranscriberError : public std::runtime_error
{
public:
    enum class Code { notReady, speechEngineUnavailable };

    explicit TranscriberError(Code code);

    Code code() const { return m_code; }

private:
    Code m_code;
};
