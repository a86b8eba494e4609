/*
 * Gives byte counts per model size and their text in decimal units (1e6 and 1e9), in the current
 * locale's number format.
 */
#include "views/common/ModelDownloadSize.h"

#include <QLocale>

#include <cmath>

namespace {

constexpr double megabyte = 1e6;
constexpr double gigabyte = 1e9;
constexpr double roundingMegabytes = 10;

} // namespace

namespace ModelDownloadSize {

qint64 bytes(TranscriberModelSize size)
{
    // The hub's ggml files: ggml-small.bin, ggml-medium.bin and ggml-large-v3.bin.
    switch (size) {
    case TranscriberModelSize::small:
        return 487601967;
    case TranscriberModelSize::medium:
        return 1533763059;
    case TranscriberModelSize::large:
        return 3095033483;
    }
    // Any value outside the three cases gives 0.
    return 0;
}

QString formatBytes(qint64 bytes)
{
    const QLocale locale;
    // Values of 1e9 and above show two decimals: 1533763059 gives 1.53 GB.
    if (double(bytes) >= gigabyte)
        return locale.toString(double(bytes) / gigabyte, 'f', 2) + QStringLiteral(" GB");
    return locale.toString(double(bytes) / megabyte, 'f', 1) + QStringLiteral(" MB");
}

QString approximateText(TranscriberModelSize size)
{
    const double total = double(bytes(size));
    const QLocale locale;
    if (total >= gigabyte)
        return QStringLiteral("~") + locale.toString(total / gigabyte, 'f', 1) + QStringLiteral(" GB");
    // The count is rounded to tens of megabytes: 487601967 gives 487.6, then 48.76 tens, rounded
    // to 49, so ~490 MB.
    const double megabytes = std::round(total / megabyte / roundingMegabytes) * roundingMegabytes;
    return QStringLiteral("~") + locale.toString(megabytes, 'f', 0) + QStringLiteral(" MB");
}

} // namespace ModelDownloadSize
