#pragma once

#include <QString>

// Why a recording could not start or did not end normally.
struct AudioError
{
    enum class Code {
        micPermissionDenied, // the microphone is not authorised
        noInput,             // no input device, or it could not be opened
        fileError,           // the audio folder or file could not be created
        writeError,          // the file could not take more audio (disk full)
        deviceError,         // the device stopped while recording
    };

    Code code;
    QString description; // one sentence for the user, after "Could not start audio: "

    bool operator==(const AudioError &) const = default;
};
