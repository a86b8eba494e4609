#include "app/Appearance.h"

#include "model/Settings.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEvent>
#include <QStyleHints>
#include <QToolTip>
#include <QWidget>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
constexpr uint portalPrefersDark = 1;
constexpr uint portalPrefersLight = 2;
constexpr int darkLightnessBelow = 128;

std::optional<bool> prefersDarkFrom(const QVariant &value)
{
    QVariant inner = value;
    // The portal wraps the value in one or two variants depending on its version.
    while (inner.canConvert<QDBusVariant>() && inner.userType() == qMetaTypeId<QDBusVariant>())
        inner = inner.value<QDBusVariant>().variant();
    bool ok = false;
    const uint scheme = inner.toUInt(&ok);
    if (!ok)
        return std::nullopt;
    if (scheme == portalPrefersDark)
        return true;
    if (scheme == portalPrefersLight)
        return false;
    return std::nullopt;
}

// Each role's colour in light and dark, from the views' own colour pairs.
struct RoleColors
{
    QPalette::ColorRole role;
    QRgb light;
    QRgb dark;
};

constexpr RoleColors roleColors[] = {
    {QPalette::Window, 0xf4f2ee, 0x1e1c18},
    {QPalette::WindowText, 0x1f252c, 0xe4dfd8},
    {QPalette::Base, 0xfbfaf7, 0x252018},
    {QPalette::AlternateBase, 0xf5f0ea, 0x1e1c18},
    {QPalette::ToolTipBase, 0xfffaf2, 0x252018},
    {QPalette::ToolTipText, 0x1f252c, 0xe4dfd8},
    {QPalette::PlaceholderText, 0x9b8f80, 0x9d9590},
    {QPalette::Text, 0x1f252c, 0xe4dfd8},
    {QPalette::Button, 0xece8df, 0x252018},
    {QPalette::ButtonText, 0x1f252c, 0xe4dfd8},
    {QPalette::BrightText, 0xffffff, 0xffffff},
    {QPalette::Light, 0xffffff, 0x4a4238},
    {QPalette::Midlight, 0xf8f6f2, 0x38322a},
    {QPalette::Mid, 0xd9c8ae, 0x2e2820},
    {QPalette::Dark, 0x9b8f80, 0x141210},
    {QPalette::Shadow, 0x5e5650, 0x000000},
    {QPalette::Highlight, 0xff8c00, 0xff8c00},
    {QPalette::HighlightedText, 0x000000, 0x000000},
    {QPalette::Link, 0xa07000, 0xc89020},
    {QPalette::LinkVisited, 0x7a3c13, 0xffc070},
    {QPalette::NoRole, 0xf4f2ee, 0x1e1c18},
};

// Text that cannot be used, in every text role.
constexpr QRgb disabledTextLight = 0x9b8f80;
constexpr QRgb disabledTextDark = 0x5e5650;

} // namespace

Appearance &Appearance::shared()
{
    static Appearance *instance = [] {
        auto *made = new Appearance(Settings::shared(), qApp);
        made->dressApplication();
        return made;
    }();
    return *instance;
}

Appearance::Appearance(Settings &settings, QObject *parent)
    : QObject(parent)
    , m_settings(&settings)
    , m_startPalette(QGuiApplication::palette())
{
    m_dark = isDark();
    connect(m_settings, &Settings::valueChanged, this, [this](const QString &key) {
        if (key == appearanceKey)
            reconsider();
    });
    probePortal();
}

Appearance::Appearance(const QVariant &storedChoice, QObject *parent)
    : QObject(parent)
    , m_fixedChoice(storedChoice)
    , m_startPalette(QGuiApplication::palette())
{
    m_dark = isDark();
    probePortal();
}

QString Appearance::storedChoice() const
{
    const QVariant value = m_settings ? m_settings->value(appearanceKey) : m_fixedChoice;
    return value.isValid() ? value.toString() : QStringLiteral("system");
}

bool Appearance::isDark() const
{
    const QString choice = storedChoice();
    if (choice == u"dark")
        return true;
    if (choice == u"light")
        return false;
    return systemIsDark();
}

bool Appearance::systemIsDark() const
{
    if (m_portalPrefersDark)
        return *m_portalPrefersDark;
    return m_startPalette.color(QPalette::Window).lightness() < darkLightnessBelow;
}

void Appearance::setSystemPrefersDark(std::optional<bool> prefersDark)
{
    if (m_portalPrefersDark == prefersDark)
        return;
    m_portalPrefersDark = prefersDark;
    reconsider();
}

void Appearance::reconsider()
{
    // Only a change of the decision is one the user can see: a desktop switching its theme
    // while the choice is "light" or "dark", or the same choice stored again, changes nothing.
    const bool dark = isDark();
    if (dark == m_dark)
        return;
    m_dark = dark;
    if (m_dressesApplication)
        applyToApplication();
    Q_EMIT changed();
}

QPalette Appearance::palette(bool dark)
{
    QPalette result;
    for (const RoleColors &entry : roleColors)
        result.setColor(QPalette::All, entry.role, QColor::fromRgb(dark ? entry.dark : entry.light));
    const QColor disabledText = QColor::fromRgb(dark ? disabledTextDark : disabledTextLight);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        result.setColor(QPalette::Disabled, role, disabledText);
    return result;
}

void Appearance::dressApplication()
{
    if (m_dressesApplication)
        return;
    m_dressesApplication = true;
    applyToApplication();
}

void Appearance::applyToApplication() const
{
    const QPalette colours = palette(m_dark);
    // Setting the application's palette also drops the per-class palettes a desktop theme
    // installs (menus, item views, line edits), which would otherwise keep the desktop's look.
    QApplication::setPalette(colours);
    QToolTip::setPalette(colours);
    // Views that paint their own colour pairs draw them again; those without a palette role
    // of their own were not told by the palette change.
    for (QWidget *window : QApplication::topLevelWidgets())
        window->update();
}

void Appearance::probePortal()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    bus.connect(portalService, portalPath, portalSettings, QStringLiteral("SettingChanged"), this,
                SLOT(handlePortalSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage read =
        QDBusMessage::createMethodCall(portalService, portalPath, portalSettings, QStringLiteral("Read"));
    read << appearanceGroup << colorSchemeKey;
    // Asked without waiting: a desktop without a portal must not hold up the first window.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        QDBusPendingReply<QVariant> reply = *call;
        if (!reply.isError())
            setSystemPrefersDark(prefersDarkFrom(reply.value()));
    });
}

void Appearance::handlePortalSettingChanged(const QString &group, const QString &key,
                                            const QDBusVariant &value)
{
    if (group == appearanceGroup && key == colorSchemeKey)
        setSystemPrefersDark(prefersDarkFrom(value.variant()));
}
