#include "platform/sound/CanberraEventSounds.h"

#include <canberra.h>

CanberraEventSounds::CanberraEventSounds()
{
    if (ca_context_create(&m_context) != CA_SUCCESS) {
        m_context = nullptr;
        return;
    }
    ca_context_change_props(m_context, CA_PROP_APPLICATION_NAME, "Vellicot", CA_PROP_APPLICATION_ID,
                            "vellicot", nullptr);
    // Opening connects to the sound server; without one every play fails and we say so.
    if (ca_context_open(m_context) != CA_SUCCESS) {
        ca_context_destroy(m_context);
        m_context = nullptr;
    }
}

CanberraEventSounds::~CanberraEventSounds()
{
    if (m_context)
        ca_context_destroy(m_context);
}

QString CanberraEventSounds::eventId(const QString &name)
{
    if (name == QLatin1String("Tink"))
        return QStringLiteral("device-added");
    if (name == QLatin1String("Pop"))
        return QStringLiteral("device-removed");
    if (name == QLatin1String("Grab"))
        return QStringLiteral("screen-capture");
    return name;
}

bool CanberraEventSounds::play(const QString &name)
{
    if (!m_context || name.isEmpty())
        return false;
    const QByteArray id = eventId(name).toUtf8();
    // The sound plays on in the server; the context stays open so it is not cut off.
    return ca_context_play(m_context, 0, CA_PROP_EVENT_ID, id.constData(), CA_PROP_CANBERRA_CACHE_CONTROL,
                           "volatile", nullptr) == CA_SUCCESS;
}
