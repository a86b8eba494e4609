#pragma once

#include <QString>

// What a row says when its recording could not be played: that it could not, and the player's
// reason.
inline QString playFailureText(const QString &reason)
{
    if (reason.isEmpty())
        return QStringLiteral("Could not play the recording");
    return QStringLiteral("Could not play the recording: %1").arg(reason);
}
