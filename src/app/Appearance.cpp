#include "app/Appearance.h"

#include "model/Settings.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEvent>
#include <QStyleHints>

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

QPalette darkPalette()
{
    QPalette p;
    const QColor window(0x1e, 0x1c, 0x18);
    const QColor base(0x25, 0x20, 0x18);
    const QColor text(0xe4, 0xdf, 0xd8);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, base);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::PlaceholderText, QColor(0x9d, 0x95, 0x90));
    p.setColor(QPalette::Highlight, QColor(0xff, 0x8c, 0x00));
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x5e, 0x56, 0x50));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x5e, 0x56, 0x50));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x5e, 0x56, 0x50));
    return p;
}

} // namespace

Appearance &Appearance::shared()
{
    static Appearance *instance = new Appearance(Settings::shared(), qApp);
    return *instance;
}

Appearance::Appearance(Settings &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_startPalette(QGuiApplication::palette())
{
    connect(&m_settings, &Settings::valueChanged, this, [this](const QString &key) {
        if (key == appearanceKey)
            Q_EMIT changed();
    });
    probePortal();
}

QString Appearance::storedChoice() const
{
    const QVariant value = m_settings.value(appearanceKey);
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
    Q_EMIT changed();
}

QPalette Appearance::palette() const
{
    return isDark() ? darkPalette() : m_startPalette;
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
