#pragma once

#include <QMetaType>

// Microphone authorisation as the permission states number it, so stored and shown
// values keep their meaning.
enum class MicAuthorization : int {
    NotDetermined = 0,
    Restricted = 1,
    Denied = 2,
    Authorized = 3,
};
Q_DECLARE_METATYPE(MicAuthorization)
