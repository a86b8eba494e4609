#pragma once

#include "model/TranscriberModelSize.h"

#include <QString>

// How much a speech model size downloads: the published size of its model file, so the cards
// and the download texts tell a user on a metered connection what they will really fetch.
namespace ModelDownloadSize {

qint64 bytes(TranscriberModelSize size);
// Decimal megabytes (one decimal) or gigabytes (two decimals) with the unit: "157.3 MB", "1.57 GB".
QString formatBytes(qint64 bytes);
// The rounded figure the cards show: "~490 MB", "~1.5 GB".
QString approximateText(TranscriberModelSize size);

} // namespace ModelDownloadSize
