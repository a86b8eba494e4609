#include "model/Settings.h"

#include "model/JsonSettingsFormat.h"
#include "model/PrivateFiles.h"
#include "model/RegularFile.h"

#include <QBuffer>
#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtDebug>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Far above any real settings file (a few kilobytes); a larger one is not this program's.
constexpr qint64 largestSettingsBytes = 16 * 1024 * 1024;

// Names tried for one file set aside before giving up; each start that finds the file
// unreadable takes one, and several may come within the same second.
constexpr int setAsideNameCount = 1000;

// Where an unreadable settings file, or its copy, went; error is 0 when it went there.
struct SetAside
{
    QString name;
    int error = 0;
};

// "Vellicot.json.unreadable-1700000000", then "...-1700000000-2", "...-3" for the next ones of
// that second.
QString setAsideName(const QString &filePath, qint64 seconds, int attempt)
{
    const QString name = filePath + QStringLiteral(".unreadable-") + QString::number(seconds);
    return attempt == 0 ? name : name + QLatin1Char('-') + QString::number(attempt + 1);
}

// Tries the names in turn, never taking one that is there already. place makes the file
// under the given name and gives 0 or the error; EEXIST moves on to the next name.
SetAside setAside(const QString &filePath, const std::function<int(const QByteArray &)> &place)
{
    const qint64 seconds = QDateTime::currentSecsSinceEpoch();
    for (int attempt = 0; attempt < setAsideNameCount; ++attempt) {
        const QString name = setAsideName(filePath, seconds, attempt);
        const int error = place(QFile::encodeName(name));
        if (error != EEXIST)
            return {name, error};
    }
    return {QString(), EEXIST};
}

// rename(2) itself: QFile::rename falls back to copying, which would open the FIFO. A file
// system that cannot rename without replacing gets a second name and loses the first.
SetAside moveAside(const QString &filePath)
{
    const QByteArray from = QFile::encodeName(filePath);
    return setAside(filePath, [&from](const QByteArray &to) {
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
            return 0;
        if (errno != EINVAL)
            return errno;
        if (::link(from.constData(), to.constData()) != 0)
            return errno;
        ::unlink(from.constData());
        return 0;
    });
}

int writeAll(int fd, const QByteArray &bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (count < 0 && errno != EINTR)
            return errno;
        written += std::max<ssize_t>(count, 0);
    }
    return 0;
}

// A new file, private from the start, holding what the settings file holds now; a file that
// could not be written whole is removed again.
SetAside copyAside(const QString &filePath)
{
    const std::optional<QByteArray> bytes = RegularFile::read(filePath, largestSettingsBytes);
    if (!bytes)
        return {QString(), EIO};
    return setAside(filePath, [&bytes](const QByteArray &to) {
        const int fd = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return errno;
        int error = writeAll(fd, *bytes);
        if (::close(fd) != 0 && error == 0)
            error = errno;
        if (error != 0)
            ::unlink(to.constData());
        return error;
    });
}

} // namespace

Settings &Settings::shared()
{
    static Settings *instance = new Settings(sharedFilePath());
    return *instance;
}

QString Settings::sharedFilePath()
{
    // The one file, without QSettings' fallbacks in other folders: every file read at the
    // start is checked first.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
        QStringLiteral("/Vellicot/Vellicot.json");
}

QVariant Settings::peek(const QString &filePath, const QString &key)
{
    const std::optional<QByteArray> bytes = RegularFile::read(filePath, largestSettingsBytes);
    if (!bytes)
        return {};
    QBuffer buffer;
    buffer.setData(*bytes);
    QSettings::SettingsMap values;
    if (!buffer.open(QIODevice::ReadOnly) || !JsonSettingsFormat::read(buffer, values))
        return {};
    return values.value(key);
}

Settings::Settings(const QString &filePath, QObject *parent)
    : QObject(parent)
{
    open(readablePath(filePath));
    keepPrivate();
    keepUnreadableFile();
}

Settings::~Settings()
{
    // QSettings writes what is left when it goes, and would keep a failure to itself.
    sync();
}

void Settings::open(const QString &filePath)
{
    m_settings = std::make_unique<QSettings>(filePath, JsonSettingsFormat::format());
    m_settings->installEventFilter(this);
}

// The folder QSettings would create with the default mode is made private first; a file an
// earlier build left readable to others is closed too.
void Settings::keepPrivate()
{
    PrivateFiles::makeFolder(QFileInfo(m_settings->fileName()).absolutePath());
    if (QFileInfo::exists(m_settings->fileName()))
        PrivateFiles::restrictFile(m_settings->fileName());
}

// QSettings reads the whole file as it is made, and waits for whatever it opens: a FIFO in the
// file's place would hold the start for good, a huge file fill the memory. Such a file is moved
// aside, whole, and the settings start from their defaults. When it cannot be moved, or a link
// names it, they are kept in a private temporary folder until the program ends, so the start
// still goes on.
QString Settings::readablePath(const QString &filePath)
{
    const QString refusal = RegularFile::refusal(filePath, largestSettingsBytes);
    if (refusal.isEmpty())
        return filePath;
    if (QFileInfo(filePath).isSymLink())
        return leaveLinkAlone(filePath, refusal);
    const SetAside aside = moveAside(filePath);
    if (aside.error == 0) {
        qWarning("Settings file %s %s; it was moved to %s and defaults are used", qPrintable(filePath),
                 qPrintable(refusal), qPrintable(aside.name));
        return filePath;
    }
    qWarning(
        "Settings file %s %s and cannot be moved aside (%s); defaults are used and changes are kept only "
        "until Vellicot quits",
        qPrintable(filePath), qPrintable(refusal), std::strerror(aside.error));
    return temporaryFilePath();
}

// QSettings would overwrite a file it could not read at the next write; keep a copy so the
// user's old values are not lost without a trace. Without a copy the file itself is kept, and
// the settings live in a temporary folder instead.
void Settings::keepUnreadableFile()
{
    if (m_settings->status() != QSettings::FormatError)
        return;
    const QString filePath = m_settings->fileName();
    if (QFileInfo(filePath).isSymLink()) {
        open(leaveLinkAlone(filePath, QStringLiteral("could not be read")));
        return;
    }
    const SetAside copy = copyAside(filePath);
    if (copy.error != 0) {
        open(temporaryFilePath());
        qWarning("Settings file %s could not be read and could not be copied (%s); it was left as it was, "
                 "defaults are used and changes are kept only until Vellicot quits",
                 qPrintable(filePath), std::strerror(copy.error));
        return;
    }
    qWarning("Settings file %s could not be read; defaults are used and a copy was kept as %s",
             qPrintable(filePath), qPrintable(copy.name));
}

// A link is how the user keeps the settings elsewhere (among their other configuration), or it
// names a file that holds no settings at all: either way that file is the user's to mend, and
// the next write would replace it. Link and file stay as they are, nothing is copied beside
// them, and this run keeps its settings to itself, in the temporary file returned.
QString Settings::leaveLinkAlone(const QString &filePath, const QString &trouble)
{
    qWarning("Settings file %s %s and is a link to %s; the link and the file it names are left as they are, "
             "defaults are used and changes are kept only until Vellicot quits",
             qPrintable(filePath), qPrintable(trouble), qPrintable(QFileInfo(filePath).symLinkTarget()));
    return temporaryFilePath();
}

QString Settings::temporaryFilePath()
{
    m_temporaryFolder = std::make_unique<QTemporaryDir>();
    return m_temporaryFolder->filePath(QStringLiteral("Vellicot.json"));
}

QVariant Settings::value(const QString &key) const
{
    return m_settings->value(key);
}

bool Settings::contains(const QString &key) const
{
    return m_settings->contains(key);
}

void Settings::setValue(const QString &key, const QVariant &value)
{
    m_settings->setValue(key, value);
    Q_EMIT valueChanged(key);
}

void Settings::remove(const QString &key)
{
    m_settings->remove(key);
    Q_EMIT valueChanged(key);
}

void Settings::sync()
{
    // The status keeps the first trouble met, so a write that fails is told once.
    const bool fine = m_settings->status() == QSettings::NoError;
    m_settings->sync();
    if (fine && m_settings->status() == QSettings::AccessError)
        tellUnwritten();
}

// QSettings writes its changes when the event loop comes to the request it posts itself, and
// keeps a failure to itself: they are written by sync() instead, which tells of one.
bool Settings::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_settings.get() && event->type() == QEvent::UpdateRequest) {
        sync();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// The file could not be written (a link into a folder that is read-only or gone, a full disk):
// the changes are still in use, but only until the program ends.
void Settings::tellUnwritten()
{
    const QFileInfo file(m_settings->fileName());
    const QString written = file.isSymLink() ? file.symLinkTarget() : file.absoluteFilePath();
    const QFileInfo folder(QFileInfo(written).absolutePath());
    QString why;
    if (!folder.isDir())
        why = QStringLiteral(": the folder %1 does not exist").arg(folder.filePath());
    else if (!folder.isWritable())
        why = QStringLiteral(": the folder %1 is read-only").arg(folder.filePath());
    const QString link = file.isSymLink() ? QStringLiteral(", a link to %1,").arg(written) : QString();
    qWarning("Settings file %s%s could not be written%s; changes are kept only until Vellicot quits",
             qPrintable(file.filePath()), qPrintable(link), qPrintable(why));
}

QString Settings::fileName() const
{
    return m_settings->fileName();
}
