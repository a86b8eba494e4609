#pragma once

#include <QString>

#include <stdexcept>

// A failure of the speech engine's download or load; what() is a sentence a user can read.
class SpeechEngineError : public std::runtime_error
{
public:
    // advice: what the user can do about it, when that is not what a download that failed on
    // its way calls for (checking the connection and trying again).
    explicit SpeechEngineError(const QString &message, const QString &advice = {})
        : std::runtime_error(message.toStdString())
        , m_advice(advice)
    {
    }

    QString advice() const { return m_advice; }

private:
    QString m_advice;
};
