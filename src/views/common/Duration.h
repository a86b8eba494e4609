#pragma once

#include <QString>

// Whole seconds as minutes, a colon and two-digit seconds, without hours: 75 gives "1:15",
// an hour "60:00". A negative count keeps its sign in both parts ("-1:-15").
QString formatDuration(qint64 seconds);
