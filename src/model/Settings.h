#pragma once

#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>

class QTemporaryDir;

// The application's stored settings: QSettings (organisation "Vellicot") in the typed JSON
// format, plus a signal per changed key, which QSettings lacks. Main thread only.
class Settings : public QObject
{
    Q_OBJECT

public:
    // ~/.config/Vellicot/Vellicot.json (follows XDG_CONFIG_HOME); made on first use.
    static Settings &shared();

    // Settings kept in the given file; for tests and tools. A file that is no regular file or is
    // far too large is never read: it is moved aside and the settings start from the defaults.
    explicit Settings(const QString &filePath, QObject *parent = nullptr);
    ~Settings() override;

    // An invalid QVariant when the key is absent.
    QVariant value(const QString &key) const;
    bool contains(const QString &key) const;
    // Stores the value (also when it equals the stored one) and emits valueChanged.
    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);
    void sync();
    QString fileName() const;

Q_SIGNALS:
    void valueChanged(const QString &key);

private:
    QString readablePath(const QString &filePath);
    void keepPrivate();
    void keepUnreadableFile();
    // A file in a new private temporary folder, for settings that cannot be kept in their own.
    QString temporaryFilePath();

    std::unique_ptr<QTemporaryDir> m_temporaryFolder; // only when the file had to be left alone
    std::unique_ptr<QSettings> m_settings;
};
