#pragma once

#include <QString>

// Plays one event sound of the desktop's sound theme at a time.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;

    // Starts the theme sound eventId at volume (0 to 1) and returns at once;
    // false when nothing plays (no such sound, no sound device, silence).
    virtual bool play(const QString &eventId, float volume) = 0;
    // Stops what play() started.
    virtual void stop() = 0;
};
