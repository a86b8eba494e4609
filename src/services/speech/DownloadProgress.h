#pragma once

#include <QtGlobal>

#include <functional>

// One report from a model transfer. Counts are bytes; a report may come from any thread.
struct DownloadProgress
{
    double fraction = 0;
    qint64 completedBytes = 0;
    qint64 totalBytes = 0;
};

using DownloadProgressCallback = std::function<void(const DownloadProgress &)>;
