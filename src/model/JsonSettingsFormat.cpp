#include "model/JsonSettingsFormat.h"

#include <QFileDevice>
#include <QFileInfo>
#include <QSaveFile>

#include <QDataStream>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cmath>
#include <limits>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Integers beyond 2^53 do not survive a JSON number, so they are written as text.
constexpr qint64 largestExactInteger = qint64(1) << 53;

QJsonObject encodeTyped(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return {{QStringLiteral("bool"), value.toBool()}};
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qint64 number = value.toLongLong();
        if (std::llabs(number) < largestExactInteger)
            return {{QStringLiteral("int"), double(number)}};
        return {{QStringLiteral("int"), QString::number(number)}};
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return {{QStringLiteral("double"), value.toDouble()}};
    case QMetaType::QString:
        return {{QStringLiteral("string"), value.toString()}};
    case QMetaType::QByteArray:
        return {{QStringLiteral("bytes"), QString::fromLatin1(value.toByteArray().toBase64())}};
    case QMetaType::QStringList:
        return {{QStringLiteral("strings"), QJsonArray::fromStringList(value.toStringList())}};
    default:
        break;
    }
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << value;
    return {{QStringLiteral("variant"), QString::fromLatin1(bytes.toBase64())}};
}

// A member read in that was written in no form above goes back as it was.
QJsonValue encode(const QVariant &value)
{
    if (const std::optional<QJsonValue> written = JsonSettingsFormat::unread(value))
        return *written;
    return encodeTyped(value);
}

QVariant decode(const QJsonObject &object)
{
    if (object.size() != 1)
        return {};
    const QString type = object.begin().key();
    const QJsonValue value = object.begin().value();
    if (type == u"bool" && value.isBool())
        return value.toBool();
    if (type == u"int") {
        qint64 number = 0;
        bool ok = false;
        if (value.isDouble() && value.toDouble() == std::trunc(value.toDouble())) {
            number = qint64(value.toDouble());
            ok = true;
        } else {
            number = value.toString().toLongLong(&ok);
        }
        if (!ok)
            return {};
        // Small integers come back as int, as they were most likely stored.
        if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max())
            return int(number);
        return number;
    }
    if (type == u"double" && value.isDouble())
        return value.toDouble();
    if (type == u"string" && value.isString())
        return value.toString();
    if (type == u"bytes" && value.isString()) {
        auto bytes = QByteArray::fromBase64Encoding(value.toString().toLatin1(),
                                                    QByteArray::AbortOnBase64DecodingErrors);
        return bytes ? QVariant(*bytes) : QVariant();
    }
    if (type == u"strings" && value.isArray()) {
        QStringList list;
        for (const QJsonValue &item : value.toArray())
            list.append(item.toString());
        return list;
    }
    if (type == u"variant" && value.isString()) {
        const QByteArray bytes = QByteArray::fromBase64(value.toString().toLatin1());
        QDataStream stream(bytes);
        QVariant variant;
        stream >> variant;
        return stream.status() == QDataStream::Ok ? variant : QVariant();
    }
    return {};
}

thread_local std::optional<JsonSettingsFormat::FileWrite> lastFileWrite;

// The bytes from the start of the open file, read through a descriptor of its own: QSaveFile
// may open its file for writing only.
std::optional<QByteArray> readBack(int fd, qsizetype size)
{
    const QByteArray path = "/proc/self/fd/" + QByteArray::number(fd);
    const int reader = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (reader < 0)
        return std::nullopt;
    QByteArray bytes(size, Qt::Uninitialized);
    qsizetype read = 0;
    while (read < size) {
        const ssize_t count = ::pread(reader, bytes.data() + read, size_t(size - read), off_t(read));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        read += count;
    }
    ::close(reader);
    if (read != size)
        return std::nullopt;
    return bytes;
}

// The file holds the bytes, all of them, on the disk; else the errno. A full disk may show at
// any step: in a write, in the flush to the disk, or only in a file shorter than what was
// written. QSaveFile alone is not enough: it renames its file into place when the last write
// of its buffer failed, and a full disk left an empty settings file.
JsonSettingsFormat::FileWrite writeToDisk(int fd, const QByteArray &bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return {errno};
        if (count == 0)
            return {ENOSPC};
        written += count;
    }
    if (::fsync(fd) != 0)
        return {errno};
    struct stat status
    {
    };
    if (::fstat(fd, &status) != 0)
        return {errno};
    if (status.st_size != bytes.size() || readBack(fd, bytes.size()) != bytes)
        return {EIO};
    return {0, quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size)};
}

} // namespace

namespace JsonSettingsFormat {

QSettings::Format format()
{
    static const QSettings::Format registered = QSettings::registerFormat(
        QStringLiteral("json"), &JsonSettingsFormat::read, &JsonSettingsFormat::write);
    return registered;
}

bool read(QIODevice &device, QSettings::SettingsMap &map)
{
    const QByteArray bytes = device.readAll();
    if (bytes.trimmed().isEmpty())
        return true;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject root = document.object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        // A member this build cannot read is kept as it was written rather than failing the
        // whole file, or being dropped from it by the next write.
        const QVariant value = it.value().isObject() ? decode(it.value().toObject()) : QVariant();
        map.insert(it.key(), value.isValid() ? value : QVariant::fromValue(Unread{it.value()}));
    }
    return true;
}

bool write(QIODevice &device, const QSettings::SettingsMap &map)
{
    QJsonObject root;
    for (auto it = map.begin(); it != map.end(); ++it)
        root.insert(it.key(), encode(it.value()));
    const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);
    // QSettings writes through a file renamed into place: the mode set here is the file's. Behind
    // a symbolic link that is the file the link names, which keeps its rights: it may be
    // anybody's. One the link names but that is not there yet is made by this write, as the
    // user's alone.
    auto *file = qobject_cast<QFileDevice *>(&device);
    const QFileInfo written(file ? file->fileName() : QString());
    if (file && (!written.isSymLink() || !written.exists()))
        file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!file || file->handle() < 0)
        return device.write(bytes) == bytes.size();
    lastFileWrite = writeToDisk(file->handle(), bytes);
    if (lastFileWrite->error == 0)
        return true;
    // Its file is removed, not renamed into place.
    if (auto *saveFile = qobject_cast<QSaveFile *>(file))
        saveFile->cancelWriting();
    return false;
}

std::optional<QJsonValue> unread(const QVariant &value)
{
    if (value.metaType() != QMetaType::fromType<Unread>())
        return std::nullopt;
    return value.value<Unread>().written;
}

std::optional<FileWrite> takeLastFileWrite()
{
    return std::exchange(lastFileWrite, std::nullopt);
}

} // namespace JsonSettingsFormat
