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
#include <sys/stat.h>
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

// Whether the bytes hold settings as QSettings reads them.
bool holdsSettings(const QByteArray &bytes, QSettings::SettingsMap *values = nullptr)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QSettings::SettingsMap read;
    if (!buffer.open(QIODevice::ReadOnly) || !JsonSettingsFormat::read(buffer, read))
        return false;
    if (values)
        *values = read;
    return true;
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
    QSettings::SettingsMap values;
    if (!bytes || !holdsSettings(*bytes, &values))
        return {};
    return values.value(key);
}

Settings::Settings(const QString &filePath, QObject *parent)
    : QObject(parent)
{
    open(readablePath(filePath));
    keepPrivate();
    keepUnreadableFile();
    m_seen = stampOf(m_settings->fileName());
}

Settings::~Settings()
{
    // What is not written yet goes to the file now, where a failure is told.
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
    if (const auto unwritten = m_unwritten.constFind(key); unwritten != m_unwritten.cend())
        return unwritten->value_or(QVariant());
    return m_settings->value(key);
}

bool Settings::contains(const QString &key) const
{
    if (const auto unwritten = m_unwritten.constFind(key); unwritten != m_unwritten.cend())
        return unwritten->has_value();
    return m_settings->contains(key);
}

void Settings::setValue(const QString &key, const QVariant &value)
{
    change(key, value);
}

void Settings::remove(const QString &key)
{
    change(key, std::nullopt);
}

void Settings::change(const QString &key, const std::optional<QVariant> &value)
{
    // Written when the event loop comes round, the changes made meanwhile together.
    if (m_unwritten.isEmpty())
        QMetaObject::invokeMethod(this, &Settings::sync, Qt::QueuedConnection);
    m_unwritten.insert(key, value);
    Q_EMIT valueChanged(key);
}

void Settings::sync()
{
    if (m_unwritten.isEmpty())
        return;
    keepHandEdit();
    for (auto change = m_unwritten.cbegin(); change != m_unwritten.cend(); ++change) {
        if (change->has_value())
            m_settings->setValue(change.key(), **change);
        else
            m_settings->remove(change.key());
    }
    m_unwritten.clear();
    // The status keeps the first trouble met, so a write that fails is told once.
    const bool fine = m_settings->status() == QSettings::NoError;
    m_settings->sync();
    m_seen = stampOf(m_settings->fileName());
    if (fine && m_settings->status() == QSettings::AccessError)
        tellUnwritten();
}

Settings::FileStamp Settings::stampOf(const QString &filePath)
{
    struct stat status
    {
    };
    if (::stat(QFile::encodeName(filePath).constData(), &status) != 0)
        return {};
    return {true, qint64(status.st_size), qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec,
            quint64(status.st_ino), quint64(status.st_dev)};
}

// The user edits the file by hand while Vellicot runs in the background (an update feed is
// named only there). QSettings reads a file that changed once more as it writes and merges
// this session's changes into it, but takes one it cannot read for an empty one: the user's
// edit, and every setting this session did not change, would be replaced by those changes
// alone. Such a file is kept by the rules of the start instead, and this session's settings
// are written whole.
void Settings::keepHandEdit()
{
    const QString filePath = m_settings->fileName();
    if (m_temporaryFolder || stampOf(filePath) == m_seen)
        return;
    QString trouble = RegularFile::refusal(filePath, largestSettingsBytes);
    const std::optional<QByteArray> bytes =
        trouble.isEmpty() ? RegularFile::read(filePath, largestSettingsBytes) : std::nullopt;
    if (trouble.isEmpty() && !bytes && QFileInfo::exists(filePath))
        trouble = QStringLiteral("could not be read");
    else if (bytes && !bytes->isEmpty() && !holdsSettings(*bytes))
        trouble = QStringLiteral("could not be read");
    const bool emptied = bytes && bytes->isEmpty();
    if (trouble.isEmpty() && !emptied) // gone (the write makes it anew), or an edit to merge with
        return;
    QSettings::SettingsMap session;
    for (const QString &key : m_settings->allKeys())
        session.insert(key, m_settings->value(key));
    // Every setting counts as changed, so the write holds them all, whatever QSettings finds
    // in the file's place.
    const auto writeWhole = [this, &session] {
        for (auto value = session.cbegin(); value != session.cend(); ++value)
            m_settings->setValue(value.key(), value.value());
    };

    if (emptied) {
        if (m_seen.size > 0)
            qWarning(
                "Settings file %s was emptied while Vellicot ran; this session's settings were written to "
                "it again",
                qPrintable(filePath));
        writeWhole();
        return;
    }
    if (QFileInfo(filePath).isSymLink()) {
        qWarning(
            "Settings file %s changed while Vellicot ran and %s, and is a link to %s; the link and the file "
            "it names are left as they are, and changes are kept only until Vellicot quits",
            qPrintable(filePath), qPrintable(trouble), qPrintable(QFileInfo(filePath).symLinkTarget()));
        open(temporaryFilePath());
    } else if (const SetAside aside = moveAside(filePath); aside.error == 0) {
        qWarning("Settings file %s changed while Vellicot ran and %s; it was moved to %s and this session's "
                 "settings were written in its place",
                 qPrintable(filePath), qPrintable(trouble), qPrintable(aside.name));
    } else {
        qWarning(
            "Settings file %s changed while Vellicot ran and %s, and cannot be moved aside (%s); it was left "
            "as it was, and changes are kept only until Vellicot quits",
            qPrintable(filePath), qPrintable(trouble), std::strerror(aside.error));
        open(temporaryFilePath());
    }
    writeWhole();
}

// QSettings posts itself a request to write when it is given a change, and on it would read
// the file once more if it changed. Everything it is given is written by sync() at once.
bool Settings::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_settings.get() && event->type() == QEvent::UpdateRequest)
        return true;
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
