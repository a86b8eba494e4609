#include "model/RecordingState.h"

QDateTime RecordingState::startedAt() const
{
    const auto *date = std::get_if<QDateTime>(&m_payload);
    return date ? *date : QDateTime();
}

Note RecordingState::note() const
{
    const auto *note = std::get_if<Note>(&m_payload);
    return note ? *note : Note();
}

QString RecordingState::message() const
{
    const auto *message = std::get_if<QString>(&m_payload);
    return message ? *message : QString();
}
