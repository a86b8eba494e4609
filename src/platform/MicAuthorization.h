#pragma once

#include <QMetaType>

// Microphone authorisation as the permission states number it, so stored and shown
// values keep their meaning.
enum class MicAuthorization : int {
    notDetermined = 0,
    restricted = 1,
    denied = 2,
    authorized = 3,
};
Q_DECLARE_METATYPE(MicAuthorization)
