#pragma once

#include "model/Note.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <variant>

// The value of the capture state machine.
class RecordingState
{
public:
    enum class Kind { idle, recording, processing, saved, transcriptionFailed, permissionDenied };

    RecordingState() = default;

    static RecordingState idle() { return RecordingState(Kind::idle, {}); }
    static RecordingState recording(const QDateTime &startedAt)
    {
        return RecordingState(Kind::recording, startedAt);
    }
    static RecordingState processing() { return RecordingState(Kind::processing, {}); }
    static RecordingState saved(const Note &note) { return RecordingState(Kind::saved, note); }
    static RecordingState transcriptionFailed(const QString &message)
    {
        return RecordingState(Kind::transcriptionFailed, message);
    }
    static RecordingState permissionDenied() { return RecordingState(Kind::permissionDenied, {}); }

    Kind kind() const { return m_kind; }
    bool is(Kind kind) const { return m_kind == kind; }

    // The payloads; each is valid only in its own case.
    QDateTime startedAt() const;
    Note note() const;
    QString message() const;

    friend bool operator==(const RecordingState &, const RecordingState &) = default;

private:
    using Payload = std::variant<std::monostate, QDateTime, Note, QString>;

    RecordingState(Kind kind, Payload payload)
        : m_kind(kind)
        , m_payload(std::move(payload))
    {
    }

    Kind m_kind = Kind::idle;
    Payload m_payload;
};

Q_DECLARE_METATYPE(RecordingState)
