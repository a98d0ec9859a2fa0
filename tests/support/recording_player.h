#pragma once

#include "sound_player.h"

#include <QStringList>

// A sound player that plays nothing and keeps the sounds it was asked for.
class RecordingPlayer final : public SoundPlayer {
public:
    bool play(const QString &eventId, float) override
    {
        played.append(eventId);
        return starts;
    }
    void stop() override {}

    QStringList played;
    bool starts = true; // false: as if no sound could start
};
