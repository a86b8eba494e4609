#include "model/Settings.h"

#include "model/JsonSettingsFormat.h"
#include "model/PrivateFiles.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

Settings &Settings::shared()
{
    static Settings *instance =
        new Settings(std::make_unique<QSettings>(JsonSettingsFormat::format(), QSettings::UserScope,
                                                 QStringLiteral("Vellicot"), QStringLiteral("Vellicot")));
    return *instance;
}

Settings::Settings(const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_settings(std::make_unique<QSettings>(filePath, JsonSettingsFormat::format()))
{
    keepPrivate();
    keepUnreadableFile();
}

Settings::Settings(std::unique_ptr<QSettings> settings)
    : m_settings(std::move(settings))
{
    keepPrivate();
    keepUnreadableFile();
}

Settings::~Settings() = default;

// The folder QSettings would create with the default mode is made private first; a file an
// earlier build left readable to others is closed too.
void Settings::keepPrivate()
{
    PrivateFiles::makeFolder(QFileInfo(m_settings->fileName()).absolutePath());
    if (QFileInfo::exists(m_settings->fileName()))
        PrivateFiles::restrictFile(m_settings->fileName());
}

// QSettings would overwrite a file it could not read at the next write; keep a copy so the
// user's old values are not lost without a trace.
void Settings::keepUnreadableFile()
{
    if (m_settings->status() != QSettings::FormatError)
        return;
    const QString copy = m_settings->fileName() + QStringLiteral(".unreadable-") +
        QString::number(QDateTime::currentSecsSinceEpoch());
    QFile::copy(m_settings->fileName(), copy);
    PrivateFiles::restrictFile(copy);
    qWarning("Settings file %s could not be read; defaults are used and a copy was kept as %s",
             qPrintable(m_settings->fileName()), qPrintable(copy));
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
    m_settings->sync();
}

QString Settings::fileName() const
{
    return m_settings->fileName();
}
