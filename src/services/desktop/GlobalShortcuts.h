#pragma once

#include "platform/KeyBinding.h"
#include "platform/KeyGrabber.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class Settings;

// Named, user-rebindable system-wide shortcuts. Each name has a default binding; the user's
// own binding is stored in the settings under the name itself, in KeyBinding's stored form
// (a string, so any settings format keeps it).
class GlobalShortcuts : public QObject
{
    Q_OBJECT
public:
    enum class Status {
        NotRegistered,
        Active,
        Taken,       // another program holds the combination: the shortcut does nothing
        Unsupported, // the key is not on this keyboard, or there is no display
        Duplicate,   // another of our shortcuts already uses the binding
    };
    Q_ENUM(Status)

    GlobalShortcuts(KeyGrabber &grabber, Settings &settings, QObject *parent = nullptr);
    ~GlobalShortcuts() override;

    // Grabs the stored binding of the name, or its default when none is stored. A binding an
    // earlier registered shortcut already holds (a clash stored by an older version) is
    // cleared, stored as cleared and announced through clashCleared.
    void registerShortcut(const QString &name, const KeyBinding &defaultBinding);
    KeyBinding binding(const QString &name) const;
    KeyBinding defaultBinding(const QString &name) const;
    Status status(const QString &name) const;

    // Stores the binding and grabs it in place of the old one. False (nothing changed) for an
    // invalid binding or one another of our shortcuts already uses.
    bool setBinding(const QString &name, const KeyBinding &binding);
    // Brings back the default; false (nothing changed) when another shortcut holds it.
    bool resetToDefault(const QString &name);
    // True when the name's binding was cleared at start because another shortcut held it.
    bool wasClearedByClash(const QString &name) const;

    // While suspended nothing is grabbed, so a shortcut recorder of ours receives the keys
    // (the current shortcut included) instead of them starting a recording. Bindings set
    // meanwhile are stored and grabbed on resuming.
    void setSuspended(bool suspended);
    bool isSuspended() const { return m_suspended; }

Q_SIGNALS:
    void activated(const QString &name);
    void statusChanged(const QString &name, GlobalShortcuts::Status status);
    void clashCleared(const QString &name, const QString &holder);

private:
    struct Entry
    {
        KeyBinding defaultBinding;
        KeyBinding binding;
        Status status = Status::NotRegistered;
        bool clearedByClash = false;
    };

    // The other shortcut holding the binding; empty when none does.
    QString holderOf(const QString &name, const KeyBinding &binding) const;

    void grabEntry(const QString &name, Entry &entry);
    void releaseEntry(const QString &name, Entry &entry);
    void storeBinding(const QString &name, const KeyBinding &binding);
    void handlePressed(const KeyBinding &binding);

    QPointer<KeyGrabber> m_grabber;
    Settings &m_settings;
    QHash<QString, Entry> m_entries;
    bool m_suspended = false;
};
