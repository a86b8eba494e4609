#pragma once

#include "services/speech/DownloadProgress.h"
#include "services/speech/SpeechModel.h"

#include <QCoroTask>
#include <QString>

#include <memory>

class DownloadCancellation;

// The speech engine as the driver sees it: fetch a model variant, and load a model folder.
// Both fail by throwing std::exception subclasses with a readable what().
class SpeechEngine
{
public:
    virtual ~SpeechEngine() = default;

    // Main thread. Yields the local folder that holds the variant; a variant already there is
    // not fetched again.
    virtual QCoro::Task<QString> download(QString variant, DownloadProgressCallback onProgress,
                                          std::shared_ptr<DownloadCancellation> cancellation) = 0;

    // Blocks while the model is read; the driver calls it on a worker thread.
    virtual std::shared_ptr<SpeechModel> load(const QString &folder) = 0;
};
