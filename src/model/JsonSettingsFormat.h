#pragma once

#include <QJsonValue>
#include <QSettings>

#include <optional>

// A QSettings file format that keeps the type of every value: the file is one JSON object
// whose members are {"bool": true}, {"int": 30}, {"double": 6.0}, {"string": "auto"},
// {"bytes": "<Base64>"}, {"strings": [...]}, or {"variant": "<Base64 QDataStream>"} for
// anything else. So a value read back is what was stored, as the settings' typed readers
// expect (an integer stays an integer, bytes stay bytes).
namespace JsonSettingsFormat {

// Registers the format once per process; file names end in ".json".
QSettings::Format format();

// A member of the file that is not written in one of the forms above (a value typed by hand
// without its type, as "vellicot.updateFeedURL": "https://..."). It is read as this, and
// written back exactly as it was, so a later write keeps what the user wrote; the settings
// read it as absent and say so.
struct Unread
{
    friend bool operator==(const Unread &, const Unread &) = default;
    QJsonValue written;
};

// What the member held, when the value read is such a member.
std::optional<QJsonValue> unread(const QVariant &value);

bool read(QIODevice &device, QSettings::SettingsMap &map);
// Into a file, the bytes are written, flushed to the disk and read back before the write counts
// as done; one that fails leaves the file it was to replace as it was.
bool write(QIODevice &device, const QSettings::SettingsMap &map);

// What a write into a file came to, which QSettings::sync() does not tell: the errno that failed
// it (ENOSPC: the disk is full), or 0 and the file it wrote, which then goes in place.
struct FileWrite
{
    int error = 0;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
};

// The last write into a file on this thread since the last call; none when none was made.
std::optional<FileWrite> takeLastFileWrite();

} // namespace JsonSettingsFormat
