#pragma once

class Defaults;
class SoundPlayer;

// Plays the sound chosen in the preferences when an item becomes done, one
// sound at a time: a new one stops the last. Main thread only.
class CompletionSound final {
public:
    CompletionSound(Defaults &defaults, SoundPlayer &player);

    CompletionSound(const CompletionSound &) = delete;
    CompletionSound &operator=(const CompletionSound &) = delete;

    // Reads soundName and soundVolume now; an unknown name plays "Glass".
    void play();

    // The application's: the stored preferences, through libcanberra.
    static CompletionSound &shared();

private:
    Defaults &m_defaults;
    SoundPlayer &m_player;
    bool m_playing = false;
};
