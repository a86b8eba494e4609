#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Files the application reads from folders others can write to or that it does not control
// (its settings, its database, desktop entries) are read only when they are regular files of a
// bounded size. A FIFO, a socket or a device put in a file's place would block the reader for
// good or never end, and a file far larger than any real one would fill the memory, so the
// type is checked without waiting before anything is read.
namespace RegularFile {

// What a symbolic link at path stands for: what it points at (a settings file kept among the
// user's other configuration), or the link itself, for a file the program writes in a place
// of its own, where a link would send the write to whatever file it names.
enum class Links { Followed, Refused };

// Why the file at path must not be read, as the end of a sentence ("is a FIFO", "is larger
// than 16 MiB", "is a symbolic link"); empty when it is a regular file of at most maxBytes or
// when nothing is there.
QString refusal(const QString &path, qint64 maxBytes, Links links = Links::Followed);

// The bytes of a regular file of at most maxBytes; none for anything else or when it cannot be
// read. The file is opened without waiting and its type checked on the open descriptor.
std::optional<QByteArray> read(const QString &path, qint64 maxBytes);

} // namespace RegularFile
