#pragma once

#include "services/speech/SpeechDecodingOptions.h"

#include <QString>
#include <QStringList>

// One loaded speech model. transcribe() blocks for the whole file, so the driver calls it on a
// worker thread; it returns one text per decoded window and throws std::exception subclasses
// whose what() can be shown to the user.
class SpeechModel
{
public:
    virtual ~SpeechModel() = default;

    virtual QStringList transcribe(const QString &audioPath, const SpeechDecodingOptions &options) = 0;
};
