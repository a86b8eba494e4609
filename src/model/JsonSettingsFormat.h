#pragma once

#include <QSettings>

// A QSettings file format that keeps the type of every value: the file is one JSON object
// whose members are {"bool": true}, {"int": 30}, {"double": 6.0}, {"string": "auto"},
// {"bytes": "<Base64>"}, {"strings": [...]}, or {"variant": "<Base64 QDataStream>"} for
// anything else. So a value read back is what was stored, as the settings' typed readers
// expect (an integer stays an integer, bytes stay bytes).
namespace JsonSettingsFormat {

// Registers the format once per process; file names end in ".json".
QSettings::Format format();

bool read(QIODevice &device, QSettings::SettingsMap &map);
bool write(QIODevice &device, const QSettings::SettingsMap &map);

} // namespace JsonSettingsFormat
