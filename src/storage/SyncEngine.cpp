/*
 * Provides the process-wide client and a sync engine that keeps the note store, client and profile
 * it is given; asking it to sync reads the profile's local-only setting and sends nothing.
 */
#include "storage/SyncEngine.h"

#include "model/UserProfile.h"
#include "storage/NoteStore.h"

std::shared_ptr<VellicotSupabaseClient> VellicotSupabaseClient::shared()
{
    static const auto client = std::make_shared<VellicotSupabaseClient>();
    return client;
}

SyncEngine::SyncEngine(NoteStore *noteStore, std::shared_ptr<VellicotSupabaseClient> supabase,
                       UserProfile &profile, QObject *parent)
    : QObject(parent)
    , m_noteStore(noteStore)
    , m_supabase(std::move(supabase))
    , m_profile(profile)
{
}

void SyncEngine::syncIfNeeded()
{
    // Whatever the setting, there is nothing to send yet.
    [[maybe_unused]] const bool localOnly = m_profile.localOnly();
}
