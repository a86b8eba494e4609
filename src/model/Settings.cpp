#include "model/Settings.h"

#include "model/JsonSettingsFormat.h"
#include "model/PrivateFiles.h"
#include "model/RegularFile.h"
#include "model/SettingsTrouble.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QtDebug>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <pwd.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

using SettingsTrouble::Unreadable;
using SettingsTrouble::When;

namespace {

// Far above any real settings file (a few kilobytes); a larger one is not this program's.
constexpr qint64 largestSettingsBytes = 16 * 1024 * 1024;

// Links followed to the file they end at, as the system follows them (SYMLOOP_MAX).
constexpr int longestLinkChain = 40;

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

// rename(2) itself, never over a file that is there (EEXIST): QFile::rename falls back to
// copying, which would open a FIFO. A file system that cannot rename without replacing gets a
// second name and loses the first. 0 or the errno.
int renameWithoutReplacing(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL)
        return errno;
    if (::link(from.constData(), to.constData()) != 0)
        return errno;
    ::unlink(from.constData());
    return 0;
}

SetAside moveAside(const QString &filePath)
{
    const QByteArray from = QFile::encodeName(filePath);
    return setAside(filePath, [&from](const QByteArray &to) { return renameWithoutReplacing(from, to); });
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

// The errno of opening the file to read it, 0 when it opens. Called for a regular file or
// none: opening it waits for nothing and changes nothing.
int openError(const QString &filePath)
{
    const int fd =
        ::open(QFile::encodeName(filePath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

// Who the file belongs to when that is not the user whose rights this thread uses on files
// (their file system user, which setfsuid(2) answers with when given no one); empty for the
// user's own.
QString otherOwner(const QString &filePath)
{
    struct stat status
    {
    };
    if (::stat(QFile::encodeName(filePath).constData(), &status) != 0 ||
        status.st_uid == uid_t(::setfsuid(uid_t(-1))))
        return {};
    passwd entry{};
    passwd *found = nullptr;
    char names[1024];
    if (::getpwuid_r(status.st_uid, &entry, names, sizeof names, &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return QStringLiteral("user %1").arg(status.st_uid);
}

// Whether the links from filePath come back to one of themselves (otherwise the system gave up
// on a chain too long, or on a loop among the folders on the way).
bool linksGoRound(const QString &filePath)
{
    QSet<QString> seen;
    QString path = QFileInfo(filePath).absoluteFilePath();
    for (int link = 0; link <= longestLinkChain; ++link) {
        if (seen.contains(path))
            return true;
        seen.insert(path);
        const QFileInfo info(path);
        if (!info.isSymLink())
            return false;
        path = info.symLinkTarget();
    }
    return false;
}

// Why the file at filePath is not read: none when it can be, or when nothing is there (a
// link that names nothing included: the first write makes that file).
std::optional<Unreadable> unreadable(const QString &filePath)
{
    const QString refusal = RegularFile::refusal(filePath, largestSettingsBytes);
    if (!refusal.isEmpty()) {
        using Kind = Unreadable::Kind;
        return Unreadable{.kind = QFileInfo(filePath).isFile() ? Kind::tooLarge : Kind::notAFile,
                          .refusal = refusal};
    }
    const int error = openError(filePath);
    // Links that never reach a file: nothing is there to read, move or ask rights for.
    if (error == ELOOP)
        return Unreadable{.kind = Unreadable::Kind::linkLoop,
                          .refusal = linksGoRound(filePath)
                              ? QStringLiteral("go round in a loop")
                              : QStringLiteral("go round in a loop or are too many to follow")};
    if (error != 0 && error != ENOENT)
        return Unreadable{
            .kind = Unreadable::Kind::cannotOpen, .error = error, .owner = otherOwner(filePath)};
    return std::nullopt;
}

// The file a link, or a chain of links, ends at: where the settings are, and what the user
// edits; it may not be there yet. Empty for a file that is no link.
QString linkTarget(const QString &filePath)
{
    QString path = filePath;
    for (int link = 0; link < longestLinkChain && QFileInfo(path).isSymLink(); ++link)
        path = QFileInfo(path).symLinkTarget();
    return path == filePath ? QString() : path;
}

// Whether a new file may be made in the folder, as the user whose rights this thread uses on
// files: an unnamed file is made there and goes as it is closed, leaving nothing behind. Where
// the file system cannot make one, the folder's rights are read instead.
bool folderMayBeWritten(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    if (errno == EACCES || errno == EPERM || errno == EROFS)
        return false;
    return QFileInfo(folder).isWritable();
}

// Whether a write may replace the file: it is not there, or it may be opened for writing
// (which changes nothing in it).
bool fileMayBeChanged(const QString &filePath)
{
    const int fd =
        ::open(QFile::encodeName(filePath).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno == ENOENT;
    ::close(fd);
    return true;
}

} // namespace

Settings &Settings::shared()
{
    // It goes with the application, after the windows and the coordinator that use it: the
    // last changes are written and a temporary folder holding this session's settings (the
    // user's name, feed and model) is removed, where a static would never be destroyed.
    static Settings *instance = new Settings(sharedFilePath(), QCoreApplication::instance());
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
    const QVariant value = values.value(key);
    return JsonSettingsFormat::unread(value) ? QVariant() : value;
}

Settings::Settings(const QString &filePath, QObject *parent)
    : QObject(parent)
{
    open(readablePath(filePath));
    keepPrivate();
    keepUnreadableFile();
    m_seen = stampOf(m_settings->fileName());
    QStringList told;
    if (const QString left = troubleLeftAtQuit(); !left.isEmpty())
        told.append(left);
    if (const QString unread = unreadValuesToTell(); !unread.isEmpty())
        told.append(unread);
    if (!told.isEmpty())
        setTrouble(told.join(QLatin1Char(' ')));
    // From here on the window is going: the writes made as the program ends are told at the next
    // start.
    if (const QCoreApplication *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, [this] { m_quitting = true; });
}

Settings::~Settings()
{
    // What is not written yet, or did not reach the file, goes to it now, where a failure is told.
    m_quitting = true;
    sync();
}

QString Settings::troubleLeftAtQuit()
{
    if (!m_settings->contains(setAsideAtQuitKey))
        return {};
    const QVariant left = m_settings->value(setAsideAtQuitKey);
    change(setAsideAtQuitKey, std::nullopt); // told once
    return left.typeId() == QMetaType::QString ? left.toString() : QString();
}

QString Settings::unreadValuesToTell()
{
    QMap<QString, QJsonValue> unread;
    QList<QPair<QString, QJsonValue>> untold;
    for (const QString &key : m_settings->allKeys()) {
        const std::optional<QJsonValue> written = JsonSettingsFormat::unread(m_settings->value(key));
        if (!written)
            continue;
        unread.insert(key, *written);
        if (!m_toldUnread.contains(key) || m_toldUnread.value(key) != *written)
            untold.append({key, *written});
    }
    m_toldUnread = unread;
    if (untold.isEmpty())
        return {};
    const QString filePath = m_settings->fileName();
    qWarning("Settings file %s holds values for %s in a form that is not read; they were left as they are "
             "and defaults are used",
             qPrintable(filePath), qPrintable(QStringList(unread.keys()).join(QStringLiteral(", "))));
    return SettingsTrouble::unreadValues(filePath, linkTarget(filePath), untold);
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
// aside, whole, and the settings start from their defaults; so is one that may not be opened
// (another user's, made by a start with sudo, or of mode 000), which QSettings would take for
// no settings and which a later write might replace. A file the user cannot read may still be
// moved in a folder of theirs, and that loses nothing: it keeps its bytes and its owner, under
// a name beside the file, and the next writes make a settings file that every later start can
// read again. When it cannot be moved, or a link names it, the settings are kept in a private
// temporary folder until the program ends, so the start still goes on.
QString Settings::readablePath(const QString &filePath)
{
    const std::optional<Unreadable> why = unreadable(filePath);
    if (!why)
        return filePath;
    if (QFileInfo(filePath).isSymLink())
        return leaveLinkAlone(filePath, *why);
    const SetAside aside = moveAside(filePath);
    if (aside.error == 0) {
        qWarning("Settings file %s %s; it was moved to %s and defaults are used", qPrintable(filePath),
                 qPrintable(why->logged()), qPrintable(aside.name));
        setTrouble(SettingsTrouble::setAside(filePath, *why, When::atStart, aside.name));
        return filePath;
    }
    qWarning(
        "Settings file %s %s and cannot be moved aside (%s); defaults are used and changes are kept only "
        "until Vellicot quits",
        qPrintable(filePath), qPrintable(why->logged()), std::strerror(aside.error));
    setTrouble(SettingsTrouble::leftAlone(filePath, *why, When::atStart, QString()));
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
    const Unreadable mistake{.kind = Unreadable::Kind::mistake};
    if (QFileInfo(filePath).isSymLink()) {
        open(leaveLinkAlone(filePath, mistake));
        return;
    }
    const SetAside copy = copyAside(filePath);
    if (copy.error != 0) {
        open(temporaryFilePath());
        qWarning("Settings file %s could not be read and could not be copied (%s); it was left as it was, "
                 "defaults are used and changes are kept only until Vellicot quits",
                 qPrintable(filePath), std::strerror(copy.error));
        setTrouble(SettingsTrouble::leftAlone(filePath, mistake, When::atStart, QString()));
        return;
    }
    qWarning("Settings file %s could not be read; defaults are used and a copy was kept as %s",
             qPrintable(filePath), qPrintable(copy.name));
    setTrouble(SettingsTrouble::setAside(filePath, mistake, When::atStart, copy.name));
}

// A link is how the user keeps the settings elsewhere (among their other configuration), or it
// names a file that holds no settings at all: either way that file is the user's to mend, and
// the next write would replace it. Link and file stay as they are, nothing is copied beside
// them, and this run keeps its settings to itself, in the temporary file returned.
QString Settings::leaveLinkAlone(const QString &filePath, const Unreadable &why)
{
    const QString target = linkTarget(filePath);
    qWarning("Settings file %s %s and is a link to %s; the link and the file it names are left as they are, "
             "defaults are used and changes are kept only until Vellicot quits",
             qPrintable(filePath), qPrintable(why.logged()),
             qPrintable(target.isEmpty() ? QStringLiteral("no file") : target));
    setTrouble(SettingsTrouble::leftAlone(filePath, why, When::atStart, target));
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
    const QVariant stored = m_settings->value(key);
    return JsonSettingsFormat::unread(stored) ? QVariant() : stored;
}

bool Settings::holdsUnreadValue(const QString &key) const
{
    return !m_unwritten.contains(key) && JsonSettingsFormat::unread(m_settings->value(key));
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
    if (m_unwritten.isEmpty() && !m_unsaved)
        return;
    const QVariantMap before = values();
    const quint64 troublesBefore = m_troubles;
    const std::optional<HandEdit> edit = keepHandEdit();
    // Only a write that QSettings makes can be checked, and it makes none to remove a key it
    // does not hold.
    bool toWrite = edit.has_value() || m_unsaved;
    for (auto change = m_unwritten.cbegin(); change != m_unwritten.cend(); ++change) {
        if (change->has_value()) {
            m_settings->setValue(change.key(), **change);
            toWrite = true;
        } else if (m_settings->contains(change.key())) {
            m_settings->remove(change.key());
            toWrite = true;
        }
    }
    m_unwritten.clear();
    JsonSettingsFormat::takeLastFileWrite();
    m_settings->sync();
    const std::optional<JsonSettingsFormat::FileWrite> write = JsonSettingsFormat::takeLastFileWrite();
    m_seen = stampOf(m_settings->fileName());
    if (toWrite)
        tellWritten(write, edit);
    // Nobody sees the window tell that the write as the program goes set the user's file aside:
    // the next start does. Only once that write is in place, so that a write that failed, and
    // put the file back, leaves nothing to tell.
    if (m_quitting && edit && edit->found == HandEdit::Found::setAside && !m_unsaved) {
        m_settings->setValue(
            setAsideAtQuitKey,
            SettingsTrouble::setAside(m_settings->fileName(), *edit->why, When::atLastQuit, edit->aside));
        m_settings->sync();
    }
    // What QSettings read in from a file edited by hand (an update feed named there) changed
    // those values as much as a change made here: whatever shows them is told.
    QStringList keys = before.keys() + m_settings->allKeys();
    keys.removeDuplicates();
    for (const QString &key : std::as_const(keys)) {
        if (m_settings->value(key) != before.value(key))
            Q_EMIT valueChanged(key);
    }
    // Values written by hand in a form that is not read came with the file read in: they stay
    // in it, and the window says which, beside what the write itself told.
    if (const QString unread = unreadValuesToTell(); !unread.isEmpty()) {
        const bool failing = m_writeFailing;
        const bool toldNow = m_troubles != troublesBefore && !m_trouble.isEmpty();
        setTrouble(toldNow ? m_trouble + QLatin1Char(' ') + unread : unread);
        m_writeFailing = failing;
    }
}

QVariantMap Settings::values() const
{
    QVariantMap all;
    for (const QString &key : m_settings->allKeys())
        all.insert(key, m_settings->value(key));
    for (auto change = m_unwritten.cbegin(); change != m_unwritten.cend(); ++change)
        all.insert(change.key(), change->value_or(QVariant()));
    return all;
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
// this session's changes into it, but takes one it cannot read, or none at all, for an empty
// one: the user's edit, and every setting this session did not change, would be replaced by
// those changes alone, and the next start would be a first one. Such a file is kept by the
// rules of the start instead, and this session's settings are written whole, as they are in
// place of a file that was emptied or removed.
std::optional<Settings::HandEdit> Settings::keepHandEdit()
{
    using Found = HandEdit::Found;
    const QString filePath = m_settings->fileName();
    const FileStamp now = stampOf(filePath);
    // The file that went back in its place when the last write failed, as the user left it.
    const std::optional<PutBack> putBack = std::exchange(m_putBack, std::nullopt);
    const bool again = putBack && putBack->stamp == now;
    if (m_temporaryFolder || (now == m_seen && !again))
        return std::nullopt;
    std::optional<Unreadable> why = again ? std::optional(putBack->why) : unreadable(filePath);
    const std::optional<QByteArray> bytes =
        why ? std::nullopt : RegularFile::read(filePath, largestSettingsBytes);
    const bool there = QFileInfo::exists(filePath);
    if (!why && !bytes && there)
        why = Unreadable{.kind = Unreadable::Kind::cannotOpen, .error = EIO};
    else if (bytes && !bytes->isEmpty() && !holdsSettings(*bytes))
        why = Unreadable{.kind = Unreadable::Kind::mistake};
    const bool emptied = bytes && bytes->isEmpty();
    // A loop of links is no file either, but one that is there: the user's links, left alone.
    const bool removed = !there && !why && m_seen.exists;
    if (!why && !emptied && !removed) // an edit to merge, or a file made where there was none
        return std::nullopt;
    QSettings::SettingsMap session;
    for (const QString &key : m_settings->allKeys())
        session.insert(key, m_settings->value(key));
    // Every setting counts as changed, so the write holds them all, whatever QSettings finds
    // in the file's place.
    const auto writeWhole = [this, &session] {
        for (auto value = session.cbegin(); value != session.cend(); ++value)
            m_settings->setValue(value.key(), value.value());
    };

    if (removed) {
        keepPrivate(); // its folder may have gone with it
        writeWhole();
        return HandEdit{.found = Found::removed};
    }
    if (emptied) {
        writeWhole();
        return HandEdit{.found = m_seen.size > 0 ? Found::emptied : Found::quietly};
    }
    if (QFileInfo(filePath).isSymLink()) {
        const QString target = linkTarget(filePath);
        qWarning(
            "Settings file %s changed while Vellicot ran and %s, and is a link to %s; the link and the file "
            "it names are left as they are, and changes are kept only until Vellicot quits",
            qPrintable(filePath), qPrintable(why->logged()),
            qPrintable(target.isEmpty() ? QStringLiteral("no file") : target));
        setTrouble(SettingsTrouble::leftAlone(filePath, *why, When::whileRunning, target));
        open(temporaryFilePath());
        writeWhole();
        return HandEdit{.found = Found::leftAlone};
    }
    const SetAside aside = moveAside(filePath);
    if (aside.error == 0) {
        writeWhole();
        return HandEdit{.found = Found::setAside, .why = why, .aside = aside.name, .again = again};
    }
    qWarning("Settings file %s changed while Vellicot ran and %s, and cannot be moved aside (%s); it was "
             "left as it "
             "was, and changes are kept only until Vellicot quits",
             qPrintable(filePath), qPrintable(why->logged()), std::strerror(aside.error));
    setTrouble(SettingsTrouble::leftAlone(filePath, *why, When::whileRunning, QString()));
    open(temporaryFilePath());
    writeWhole();
    return HandEdit{.found = Found::leftAlone};
}

void Settings::tellHandEdit(const HandEdit &edit)
{
    using Found = HandEdit::Found;
    const QString filePath = m_settings->fileName();
    switch (edit.found) {
    case Found::removed:
        qWarning(
            "Settings file %s was removed while Vellicot ran; this session's settings were written to it "
            "again",
            qPrintable(filePath));
        setTrouble(SettingsTrouble::removed(filePath, linkTarget(filePath)));
        return;
    case Found::emptied:
        qWarning("Settings file %s was emptied while Vellicot ran; this session's settings were written to "
                 "it again",
                 qPrintable(filePath));
        setTrouble(SettingsTrouble::emptied(filePath, linkTarget(filePath)));
        return;
    case Found::setAside:
        qWarning("Settings file %s changed while Vellicot ran and %s; it was moved to %s and this session's "
                 "settings were written in its place",
                 qPrintable(filePath), qPrintable(edit.why->logged()), qPrintable(edit.aside));
        setTrouble(SettingsTrouble::setAside(filePath, *edit.why, When::whileRunning, edit.aside));
        return;
    case Found::quietly:
    case Found::leftAlone:
        break;
    }
}

// QSettings posts itself a request to write when it is given a change, and on it would read
// the file once more if it changed. Everything it is given is written by sync() at once.
bool Settings::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_settings.get() && event->type() == QEvent::UpdateRequest)
        return true;
    return QObject::eventFilter(watched, event);
}

// The file could not be written (a link into a folder that is read-only or gone, another
// user's file, a full disk): the changes are still in use, but only until the program ends,
// unless a later write gets through. Told when writes start failing, not again at each one.
// QSettings keeps the first trouble it met for good, so its status cannot tell a write that
// fails now from one that failed before; and a write counts only once the file in place is the
// one it wrote, whole. What the write found in the file's place is told with it: the words
// for each depend on whether the write got through.
void Settings::tellWritten(const std::optional<JsonSettingsFormat::FileWrite> &write,
                           const std::optional<HandEdit> &edit)
{
    using Found = HandEdit::Found;
    const bool written = write && write->error == 0 && m_seen.exists && m_seen.device == write->device &&
        m_seen.inode == write->inode && m_seen.size == write->size;
    m_unsaved = !written;
    const bool told = edit &&
        (edit->found == Found::removed || edit->found == Found::emptied || edit->found == Found::setAside);
    if (written) {
        if (told)
            tellHandEdit(*edit);
        else if (m_writeFailing)
            setTrouble(QString());
        return;
    }
    // The user's file, moved aside for a write that did not get through, goes back in its place.
    QString aside = told && edit->found == Found::setAside ? edit->aside : QString();
    if (!aside.isEmpty() && putBack(aside)) {
        m_seen = stampOf(m_settings->fileName());
        m_putBack = PutBack{m_seen, *edit->why};
        aside.clear();
    }
    // Failed again: what it found was told with the last failure.
    if (m_writeFailing && (!told || edit->again))
        return;
    using SettingsTrouble::Unwritable;
    const QString filePath = m_settings->fileName();
    const QString target = linkTarget(filePath);
    const QString writtenPath = target.isEmpty() ? QFileInfo(filePath).absoluteFilePath() : target;
    const QFileInfo folder(QFileInfo(writtenPath).absolutePath());
    const int error = write ? write->error : 0;
    Unwritable why = Unwritable::unknown;
    if (error == ENOSPC || error == EDQUOT)
        why = Unwritable::diskFull;
    else if (error == EFBIG)
        why = Unwritable::fileSizeLimit;
    else if (!folder.isDir())
        why = Unwritable::folderMissing;
    else if (!folderMayBeWritten(folder.filePath()))
        why = Unwritable::folderReadOnly;
    else if (!fileMayBeChanged(writtenPath))
        why = Unwritable::fileReadOnly;
    else if (QStorageInfo(folder.filePath()).bytesAvailable() == 0) // no room for the new file
        why = Unwritable::diskFull;
    // Another user's file or folder: only an administrator can let the write through.
    QString owner;
    if (why == Unwritable::fileReadOnly)
        owner = otherOwner(writtenPath);
    else if (why == Unwritable::folderReadOnly)
        owner = otherOwner(folder.filePath());
    const QString because = SettingsTrouble::because(why, folder.filePath(), owner);
    const QString link = target.isEmpty() ? QString() : QStringLiteral(", a link to %1,").arg(target);
    QString trouble;
    if (told && edit->found == Found::setAside) {
        const QString where = aside.isEmpty() ? QStringLiteral("it was put back in its place")
                                              : QStringLiteral("it stays as %1").arg(aside);
        qWarning("Settings file %s changed while Vellicot ran and %s; it was moved aside, but this session's "
                 "settings could not be written in its place%s, so %s; changes are kept only until Vellicot "
                 "quits",
                 qPrintable(filePath), qPrintable(edit->why->logged()), qPrintable(because),
                 qPrintable(where));
        trouble = SettingsTrouble::notReplaced(filePath, *edit->why, aside, why, folder.filePath(), owner);
    } else if (told) {
        const bool emptied = edit->found == Found::emptied;
        qWarning("Settings file %s%s was %s while Vellicot ran and could not be written again%s; changes are "
                 "kept only until Vellicot quits",
                 qPrintable(filePath), qPrintable(link), emptied ? "emptied" : "removed",
                 qPrintable(because));
        trouble = SettingsTrouble::notWrittenAgain(filePath, target, emptied, why, folder.filePath(), owner);
    } else {
        qWarning("Settings file %s%s could not be written%s; changes are kept only until Vellicot quits",
                 qPrintable(filePath), qPrintable(link), qPrintable(because));
        trouble = SettingsTrouble::unwritten(filePath, target, why, folder.filePath(),
                                             QFileInfo::exists(writtenPath), owner);
    }
    setTrouble(trouble);
    m_writeFailing = true;
}

// The file moved aside goes back where it was, unless something else took its place meanwhile.
bool Settings::putBack(const QString &aside)
{
    return renameWithoutReplacing(QFile::encodeName(aside), QFile::encodeName(m_settings->fileName())) == 0;
}

void Settings::setTrouble(const QString &trouble)
{
    ++m_troubles;
    m_trouble = trouble;
    m_troubleDismissed = false;
    m_writeFailing = false;
    Q_EMIT troubleChanged();
}

QString Settings::trouble() const
{
    return m_troubleDismissed ? QString() : m_trouble;
}

void Settings::dismissTrouble()
{
    if (m_trouble.isEmpty() || m_troubleDismissed)
        return;
    m_troubleDismissed = true;
    Q_EMIT troubleChanged();
}

QString Settings::fileName() const
{
    return m_settings->fileName();
}
