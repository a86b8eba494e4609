#pragma once

#include <QString>

// Why a recording could not start or did not end normally.
struct AudioError {
    enum class Code {
        MicPermissionDenied, // the microphone is not authorised
        NoInput,             // no input device, or it could not be opened
        FileError,           // the audio folder or file could not be created
        WriteError,          // the file could not take more audio (disk full)
        DeviceError,         // the device stopped while recording
    };

    Code code;
    QString description; // one sentence for the user, after "Could not start audio: "

    bool operator==(const AudioError &) const = default;
};
