#pragma once

#include <QDBusVariant>
#include <QObject>
#include <QPalette>

#include <optional>

class Settings;

// The light/dark decision of the views and its change notice. "appAppearance" ("system",
// "light", "dark"; default "system") in the settings chooses; "system" follows the desktop's
// colour scheme, read from the desktop portal's appearance setting when the desktop has
// one, else from the lightness of the palette the application started with.
class Appearance final : public QObject
{
    Q_OBJECT
public:
    static inline const QString appearanceKey = QStringLiteral("appAppearance");

    // The process's one instance, on Settings::shared(); made on first use (main thread).
    static Appearance &shared();

    explicit Appearance(Settings &settings, QObject *parent = nullptr);

    // "appAppearance" as stored, "system" when absent.
    QString storedChoice() const;
    bool isDark() const;
    // The desktop's own scheme, whatever the stored choice says.
    bool systemIsDark() const;
    // Set by the portal probe (none: the desktop states no preference); public so a test
    // can stand in for the desktop.
    void setSystemPrefersDark(std::optional<bool> prefersDark);
    // The palette the windows use for the current decision (Fusion's dark colours or the
    // palette the application started with).
    QPalette palette() const;

Q_SIGNALS:
    // The decision may have changed: the stored choice or the desktop's scheme did.
    void changed();

private Q_SLOTS:
    void handlePortalSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void probePortal();

    Settings &m_settings;
    std::optional<bool> m_portalPrefersDark;
    QPalette m_startPalette;
};
