#pragma once

#include <QString>

#include <stdexcept>

// A failure of the speech engine's download or load; what() is a sentence a user can read.
class SpeechEngineError : public std::runtime_error
{
public:
    explicit SpeechEngineError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
};
