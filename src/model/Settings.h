#pragma once

#include "model/SettingsTrouble.h"

#include <QJsonValue>
#include <QMap>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class QTemporaryDir;

namespace JsonSettingsFormat {
struct FileWrite;
}

// The application's stored settings: QSettings (organisation "Vellicot") in the typed JSON
// format, plus a signal per changed key, which QSettings lacks. Main thread only.
class Settings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString trouble READ trouble NOTIFY troubleChanged)

public:
    // The settings in sharedFilePath(); made on first use, and gone with the application, after
    // its windows and coordinator: what is not written yet is written then.
    static Settings &shared();
    // ~/.config/Vellicot/Vellicot.json (follows XDG_CONFIG_HOME).
    static QString sharedFilePath();

    // The value stored under key in the file, read as the settings read it, but without making,
    // moving, repairing or writing anything: for what is shown before the program may touch its
    // files. Invalid when the key is absent or the file cannot be read.
    static QVariant peek(const QString &filePath, const QString &key);

    // Settings kept in the given file; for tests and tools. A file that is no regular file, is
    // far too large or may not be opened is never read: it is moved aside and the settings start
    // from the defaults; one that cannot be parsed is copied aside. Behind a symbolic link such
    // a file is left as it is, link and all, and so is one that cannot be moved aside: the
    // settings then last until the program ends. A file changed by someone else meanwhile is
    // read again before each write and merged with this session's changes (valueChanged tells
    // each value it changed); one that cannot be read then is kept by the same rules, and this
    // session's settings are written whole, as they are to a file that was emptied or removed.
    // A write that fails (a full disk, a read-only folder) leaves the file as it was: one moved
    // aside for it goes back in its place. The session's settings are written again with the
    // next change and as the settings go. Every trouble is published as trouble() and logged as
    // a warning that starts with "Settings file ", a write that fails included.
    explicit Settings(const QString &filePath, QObject *parent = nullptr);
    ~Settings() override;

    // An invalid QVariant when the key is absent, or holds a value written by hand in a form
    // that is not read (holdsUnreadValue()).
    QVariant value(const QString &key) const;
    bool contains(const QString &key) const;
    // The key holds a value written by hand in a form that is not read (a feed written as
    // "https://..." without its type): its setting has its default, and the value stays in the
    // file as the user wrote it until the setting is changed. The window is told which keys.
    bool holdsUnreadValue(const QString &key) const;
    // Stores the value (also when it equals the stored one) and emits valueChanged.
    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);
    void sync();
    QString fileName() const;

    // What the user must be told about the settings file, in the window: what became of it,
    // naming it and the copy kept, and what to do. Empty when all is well, and from the user's
    // dismissal until the next trouble comes. A write that keeps failing is one trouble; one
    // that fails again after a write got through is a new one. A file set aside by the write
    // as the program went is told at the next start.
    QString trouble() const;
    void dismissTrouble();

Q_SIGNALS:
    void valueChanged(const QString &key);
    void troubleChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What stands at the file's place; another one than after the last read or write is
    // someone else's edit.
    struct FileStamp
    {
        bool operator==(const FileStamp &) const = default;
        bool exists = false;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        quint64 inode = 0;
        quint64 device = 0;
    };
    static FileStamp stampOf(const QString &filePath);

    // What a write found in the file's place that the last read or write did not leave there.
    // The session's settings are then written whole; what became of the file is told with
    // what the write came to.
    struct HandEdit
    {
        enum class Found {
            quietly,   // touched, but nothing to tell (an empty file is still empty)
            removed,   // removed: the write makes it again
            emptied,   // emptied: the write fills it again
            setAside,  // unreadable and moved aside: the write takes its place
            leftAlone, // unreadable and left as it is, already told: the settings are kept apart
        };
        Found found = Found::quietly;
        std::optional<SettingsTrouble::Unreadable> why{}; // setAside
        QString aside{};                                  // setAside: where it went
        // setAside: it is the file put back after the last write failed, which was told then.
        bool again = false;
    };
    // An unreadable file that went back in its place after the write meant to replace it
    // failed: the next write moves it aside again.
    struct PutBack
    {
        FileStamp stamp;
        SettingsTrouble::Unreadable why;
    };

    void open(const QString &filePath);
    void change(const QString &key, const std::optional<QVariant> &value);
    // Every value as value() gives it.
    QVariantMap values() const;
    // Whether, and why, this session's settings are to be written whole.
    std::optional<HandEdit> keepHandEdit();
    QString readablePath(const QString &filePath);
    void keepPrivate();
    void keepUnreadableFile();
    // Settings behind a link that cannot be read live in a temporary file instead: its path.
    QString leaveLinkAlone(const QString &filePath, const SettingsTrouble::Unreadable &why);
    // Whether the write (none: QSettings made none) left the file holding what it wrote; a
    // write that starts failing is told, and so is what it found in the file's place. A file
    // moved aside for a write that failed goes back.
    void tellWritten(const std::optional<JsonSettingsFormat::FileWrite> &write,
                     const std::optional<HandEdit> &edit);
    // What a write that got through found in the file's place.
    void tellHandEdit(const HandEdit &edit);
    bool putBack(const QString &aside);
    // A file in a new private temporary folder, for settings that cannot be kept in their own.
    QString temporaryFilePath();
    // A new trouble, shown even when the last one was dismissed.
    void setTrouble(const QString &trouble);

    // Kept in the file written as the program goes, when that write set the user's file aside:
    // what the next start tells.
    static inline const QString setAsideAtQuitKey = QStringLiteral("vellicot.settingsFileSetAsideAtQuit");

    // The trouble left by the last run's quit, and what it means to tell of values it reads
    // but cannot use, joined; cleared from the file by the next write.
    QString troubleLeftAtQuit();
    // What to tell of values in the file not written in a form that is read, that were not
    // told yet; empty when there are none new.
    QString unreadValuesToTell();

    std::unique_ptr<QTemporaryDir> m_temporaryFolder; // only when the file had to be left alone
    std::unique_ptr<QSettings> m_settings;
    FileStamp m_seen;
    // Changes not written yet, a removal as none. They reach QSettings only as they are
    // written: what it holds otherwise it would write to the file whenever it goes.
    QMap<QString, std::optional<QVariant>> m_unwritten;
    QString m_trouble;
    bool m_troubleDismissed = false;
    // The last write failed; the trouble says so until a write succeeds.
    bool m_writeFailing = false;
    // What the last write should have put in the file is not there: it is written again by the
    // next sync, the one as the settings go included.
    bool m_unsaved = false;
    std::optional<PutBack> m_putBack;
    // The application quits, or the settings go: a file set aside now is told at the next start.
    bool m_quitting = false;
    // The values not written in a form that is read that were told, as they were written.
    QMap<QString, QJsonValue> m_toldUnread;
    // Counts the troubles set, to tell whether one came with a write.
    quint64 m_troubles = 0;
};
