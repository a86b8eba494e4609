#pragma once

#include "services/speech/ModelDownloader.h"
#include "services/speech/SpeechEngine.h"

// The speech engine the application runs: models come from the model hub through
// ModelDownloader and are loaded by our Whisper engine.
class WhisperSpeechEngine : public SpeechEngine
{
public:
    WhisperSpeechEngine();

    QCoro::Task<QString> download(QString variant, DownloadProgressCallback onProgress,
                                  std::shared_ptr<DownloadCancellation> cancellation) override;
    std::shared_ptr<SpeechModel> load(const QString &folder) override;

    ModelDownloader &downloader() { return m_downloader; }

private:
    ModelDownloader m_downloader;
};
