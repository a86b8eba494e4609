#pragma once

class EventSounds;

// The short sound that confirms a screenshot.
class SoundFeedbackPlayer
{
public:
    explicit SoundFeedbackPlayer(EventSounds &sounds);

    // "Grab", or "Tink" when the theme has no "Grab" or it cannot be played.
    void play();

private:
    EventSounds &m_sounds;
};
