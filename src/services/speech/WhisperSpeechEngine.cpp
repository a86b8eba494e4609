/*
 * Implements the app's speech engine: download hands off to the owned ModelDownloader and yields
 * the folder it produces, and load wraps a Whisper engine opened from that folder in a
 * WhisperSpeechModel.
 */
#include "services/speech/WhisperSpeechEngine.h"

#include "engine/WhisperEngine.h"
#include "services/speech/DownloadCancellation.h"
#include "services/speech/WhisperSpeechModel.h"

#include <QFile>

WhisperSpeechEngine::WhisperSpeechEngine() = default;

QCoro::Task<QString> WhisperSpeechEngine::download(QString variant, DownloadProgressCallback onProgress,
                                                   std::shared_ptr<DownloadCancellation> cancellation)
{
    QCoro::Task<QString> downloading =
        m_downloader.download(variant, std::move(onProgress), std::move(cancellation));
    QString folder = co_await downloading;
    co_return folder;
}

std::shared_ptr<SpeechModel> WhisperSpeechEngine::load(const QString &folder)
{
    // The folder goes through Qt's file-name encoding before the engine opens it.
    return std::make_shared<WhisperSpeechModel>(
        engine::WhisperEngine::fromPath(QFile::encodeName(folder).toStdString()));
}
