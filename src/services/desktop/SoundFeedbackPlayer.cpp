/*
 * Plays the screenshot confirmation sound through the given EventSounds, trying a second sound
 * name when the first cannot play.
 */
#include "services/desktop/SoundFeedbackPlayer.h"

#include "platform/EventSounds.h"

SoundFeedbackPlayer::SoundFeedbackPlayer(EventSounds &sounds)
    : m_sounds(sounds)
{
}

void SoundFeedbackPlayer::play()
{
    if (!m_sounds.play(QStringLiteral("Grab")))
        m_sounds.play(QStringLiteral("Tink"));
}
