#include "model/Settings.h"

#include "model/JsonSettingsFormat.h"
#include "model/PrivateFiles.h"
#include "model/RegularFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtDebug>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Far above any real settings file (a few kilobytes); a larger one is not this program's.
constexpr qint64 largestSettingsBytes = 16 * 1024 * 1024;

} // namespace

Settings &Settings::shared()
{
    // The one file, without QSettings' fallbacks in other folders: every file read at the
    // start is checked first.
    static Settings *instance =
        new Settings(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                     QStringLiteral("/Vellicot/Vellicot.json"));
    return *instance;
}

Settings::Settings(const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_settings(std::make_unique<QSettings>(readablePath(filePath), JsonSettingsFormat::format()))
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

// QSettings reads the whole file as it is made, and waits for whatever it opens: a FIFO in the
// file's place would hold the start for good, a huge file fill the memory. Such a file is moved
// aside, whole, and the settings start from their defaults. When it cannot be moved, they are
// kept in a private temporary folder until the program ends, so the start still goes on.
QString Settings::readablePath(const QString &filePath)
{
    const QString refusal = RegularFile::refusal(filePath, largestSettingsBytes);
    if (refusal.isEmpty())
        return filePath;
    const QString aside =
        filePath + QStringLiteral(".unreadable-") + QString::number(QDateTime::currentSecsSinceEpoch());
    // rename(2) itself: QFile::rename falls back to copying, which would open the FIFO.
    if (::rename(QFile::encodeName(filePath).constData(), QFile::encodeName(aside).constData()) == 0) {
        qWarning("Settings file %s %s; it was moved to %s and defaults are used", qPrintable(filePath),
                 qPrintable(refusal), qPrintable(aside));
        return filePath;
    }
    m_temporaryFolder = std::make_unique<QTemporaryDir>();
    qWarning("Settings file %s %s and cannot be moved aside; defaults are used and changes are kept only "
             "until Vellicot quits",
             qPrintable(filePath), qPrintable(refusal));
    return m_temporaryFolder->filePath(QStringLiteral("Vellicot.json"));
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
