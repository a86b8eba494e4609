#include "views/common/Duration.h"

QString formatDuration(qint64 seconds)
{
    constexpr qint64 secondsPerMinute = 60;
    // C++ division truncates toward zero and the remainder keeps the sign of the input,
    // which is the rule the duration texts follow.
    const qint64 minutes = seconds / secondsPerMinute;
    const qint64 rest = seconds - minutes * secondsPerMinute;
    return QString::asprintf("%lld:%02lld", static_cast<long long>(minutes), static_cast<long long>(rest));
}
