#pragma once

#include <QDBusVariant>
#include <QObject>
#include <QPalette>
#include <QVariant>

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
    // It dresses the application (dressApplication).
    static Appearance &shared();

    explicit Appearance(Settings &settings, QObject *parent = nullptr);
    // The appearance of a choice read once ("appAppearance" as stored; invalid when absent),
    // for what is shown before the settings are opened: it follows the desktop, not the
    // settings.
    explicit Appearance(const QVariant &storedChoice, QObject *parent = nullptr);

    // "appAppearance" as stored, "system" when absent.
    QString storedChoice() const;
    bool isDark() const;
    // The desktop's own scheme, whatever the stored choice says.
    bool systemIsDark() const;
    // Set by the portal probe (none: the desktop states no preference); public so a test
    // can stand in for the desktop.
    void setSystemPrefersDark(std::optional<bool> prefersDark);

    // The palette of one appearance. Every role of every colour group is set, so nothing of
    // the desktop's own palette shows through it.
    static QPalette palette(bool dark);
    // The palette of the current decision.
    QPalette palette() const { return palette(isDark()); }

    // From now on the application's palette is the decision's. Menus, message boxes,
    // combo-box lists and dialogs are windows of their own that inherit nothing from the
    // window they open from: they take the application's palette, so they follow too.
    void dressApplication();

Q_SIGNALS:
    // The decision changed (the stored choice, or the desktop's scheme while the choice is
    // "system"). A dressed application already has the new palette when this is emitted, so
    // every widget has received its QEvent::PaletteChange and been scheduled for a repaint;
    // a view that keeps colours of its own restyles itself here or on that event.
    void changed();

private Q_SLOTS:
    void handlePortalSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void probePortal();
    void reconsider();
    void applyToApplication() const;

    Settings *m_settings = nullptr;
    QVariant m_fixedChoice;
    std::optional<bool> m_portalPrefersDark;
    QPalette m_startPalette;
    bool m_dark = false;
    bool m_dressesApplication = false;
};
