#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

class NoteStore;
class UserProfile;

// The client a future cloud sync would go through. Empty: nothing talks to a network about
// notes.
class VellicotSupabaseClient
{
public:
    // The process's one client.
    static std::shared_ptr<VellicotSupabaseClient> shared();
};

// Placeholder for a future cloud sync; transfers nothing.
class SyncEngine : public QObject
{
    Q_OBJECT

public:
    SyncEngine(NoteStore *noteStore, std::shared_ptr<VellicotSupabaseClient> supabase, UserProfile &profile,
               QObject *parent = nullptr);

    // Reads the local-only setting and returns, whatever it holds. Never fails.
    void syncIfNeeded();

private:
    QPointer<NoteStore> m_noteStore;
    std::shared_ptr<VellicotSupabaseClient> m_supabase;
    UserProfile &m_profile;
};
