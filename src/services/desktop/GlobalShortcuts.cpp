/*
 * Keeps named system-wide shortcuts for a KeyGrabber: each name registered with a default takes a
 * stored binding from the settings when there is one, is grabbed, and a press of an Active binding
 * emits activated with its name. Two entries never keep one binding: a clash at registration
 * clears the later one, and setBinding and resetToDefault refuse one. grabEntry sets each entry's
 * status and releaseEntry resets it; setSuspended releases or regrabs them all.
 */
#include "services/desktop/GlobalShortcuts.h"

#include "model/Settings.h"

GlobalShortcuts::GlobalShortcuts(KeyGrabber &grabber, Settings &settings, QObject *parent)
    : QObject(parent)
    , m_grabber(&grabber)
    , m_settings(settings)
{
    connect(&grabber, &KeyGrabber::pressed, this, &GlobalShortcuts::handlePressed);
}

GlobalShortcuts::~GlobalShortcuts()
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        releaseEntry(it.key(), it.value());
}

void GlobalShortcuts::registerShortcut(const QString &name, const KeyBinding &defaultBinding)
{
    // operator[] adds the name on first registration; registering a name again releases its old
    // grab and reads the setting anew.
    Entry &entry = m_entries[name];
    releaseEntry(name, entry);
    entry.defaultBinding = defaultBinding;
    entry.binding = defaultBinding;
    entry.clearedByClash = false;
    const QVariant stored = m_settings.value(name);
    // Only a text value is used; a missing or non-text setting keeps the default binding.
    if (stored.isValid() && stored.typeId() == QMetaType::QString) {
        // An empty text is a binding cleared after a clash. Any other unreadable stored value
        // falls back to the default and is left for the user to replace; it is never
        // overwritten behind their back.
        if (stored.toString().isEmpty())
            entry.binding = KeyBinding();
        else if (const auto binding = KeyBinding::fromStoredString(stored.toString()))
            entry.binding = *binding;
    }
    // One press must never start and stop a recording at once: the first shortcut keeps it.
    if (const QString holder = holderOf(name, entry.binding); !holder.isEmpty()) {
        qWarning("Global shortcut \"%s\" (%s) is cleared: \"%s\" already uses it", qPrintable(name),
                 qPrintable(entry.binding.displayText()), qPrintable(holder));
        // The later-registered name loses: its binding is cleared and stored as empty text, so the
        // next start reads an empty binding and not the default.
        entry.binding = KeyBinding();
        entry.clearedByClash = true;
        m_settings.setValue(name, QString());
        // Still called, so the entry gets status Duplicate and statusChanged reports it.
        grabEntry(name, entry);
        Q_EMIT clashCleared(name, holder);
        return;
    }
    grabEntry(name, entry);
}

QString GlobalShortcuts::holderOf(const QString &name, const KeyBinding &binding) const
{
    // An invalid binding never clashes, so any number of cleared shortcuts can coexist.
    if (!binding.isValid())
        return {};
    for (auto other = m_entries.cbegin(); other != m_entries.cend(); ++other) {
        if (other.key() != name && other->binding == binding)
            return other.key();
    }
    return {};
}

bool GlobalShortcuts::wasClearedByClash(const QString &name) const
{
    return m_entries.value(name).clearedByClash;
}

KeyBinding GlobalShortcuts::binding(const QString &name) const
{
    return m_entries.value(name).binding;
}

KeyBinding GlobalShortcuts::defaultBinding(const QString &name) const
{
    return m_entries.value(name).defaultBinding;
}

GlobalShortcuts::Status GlobalShortcuts::status(const QString &name) const
{
    return m_entries.value(name).status;
}

bool GlobalShortcuts::setBinding(const QString &name, const KeyBinding &binding)
{
    auto it = m_entries.find(name);
    // Unknown names, invalid bindings and bindings another entry holds are refused with nothing
    // changed.
    if (it == m_entries.end() || !binding.isValid() || !holderOf(name, binding).isEmpty())
        return false;
    // Released before the binding changes, since the grabber must be given the old binding to let
    // it go.
    releaseEntry(name, *it);
    it->binding = binding;
    it->clearedByClash = false;
    storeBinding(name, binding);
    grabEntry(name, *it);
    return true;
}

bool GlobalShortcuts::resetToDefault(const QString &name)
{
    auto it = m_entries.find(name);
    if (it == m_entries.end() || !holderOf(name, it->defaultBinding).isEmpty())
        return false;
    releaseEntry(name, *it);
    it->binding = it->defaultBinding;
    it->clearedByClash = false;
    // The setting is removed rather than written, so the name follows its default from now on.
    m_settings.remove(name);
    grabEntry(name, *it);
    return true;
}

void GlobalShortcuts::setSuspended(bool suspended)
{
    if (suspended == m_suspended)
        return;
    if (suspended) {
        // Releasing emits no statusChanged; resuming grabs every entry again and emits it for
        // each.
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            releaseEntry(it.key(), it.value());
        m_suspended = true;
        return;
    }
    m_suspended = false;
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        grabEntry(it.key(), it.value());
}

void GlobalShortcuts::grabEntry(const QString &name, Entry &entry)
{
    // While suspended the entry is only marked, without a signal; setSuspended(false) grabs it
    // later.
    if (m_suspended) {
        entry.status = Status::NotRegistered;
        return;
    }
    // Unsupported stays when there is no grabber or the binding is not valid.
    Status status = Status::Unsupported;
    bool duplicate = false;
    for (auto other = m_entries.cbegin(); other != m_entries.cend(); ++other) {
        // Another Active entry with the same binding, or a clash at registration, gives Duplicate
        // without asking the grabber.
        if (other.key() != name && other->status == Status::Active && other->binding == entry.binding)
            duplicate = true;
    }
    if (duplicate || entry.clearedByClash) {
        status = Status::Duplicate;
    } else if (m_grabber && entry.binding.isValid()) {
        switch (m_grabber->grab(entry.binding)) {
        case KeyGrabber::GrabResult::Grabbed:
            status = Status::Active;
            break;
        case KeyGrabber::GrabResult::Taken:
            status = Status::Taken;
            break;
        case KeyGrabber::GrabResult::Unsupported:
            status = Status::Unsupported;
            break;
        }
    }
    entry.status = status;
    if (status != Status::Active) {
        qWarning("Global shortcut \"%s\" (%s) is not available: %s", qPrintable(name),
                 qPrintable(entry.binding.displayText()),
                 status == Status::Taken ? "another program holds it" : "it cannot be grabbed here");
    }
    // Emitted on every grab attempt, also when the status is unchanged.
    Q_EMIT statusChanged(name, status);
}

void GlobalShortcuts::releaseEntry(const QString &name, Entry &entry)
{
    // Only an Active entry was grabbed, so only its binding is handed back to the grabber.
    Q_UNUSED(name)
    if (entry.status == Status::Active && m_grabber)
        m_grabber->ungrab(entry.binding);
    entry.status = Status::NotRegistered;
}

void GlobalShortcuts::storeBinding(const QString &name, const KeyBinding &binding)
{
    m_settings.setValue(name, binding.toStoredString());
}

void GlobalShortcuts::handlePressed(const KeyBinding &binding)
{
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        // Stops at the first Active match, so one press emits activated at most once.
        if (it->status == Status::Active && it->binding == binding) {
            Q_EMIT activated(it.key());
            return;
        }
    }
}
