/*
 * Turns the stored sound name into an event id and hands it with the stored volume to the
 * SoundPlayer; m_playing remembers whether there is a sound to stop first.
 */
#include "completion_sound.h"

#include "canberra_player.h"
#include "defaults.h"
#include "system_sounds.h"

#include <algorithm>

CompletionSound::CompletionSound(Defaults &defaults, SoundPlayer &player)
    : m_defaults(defaults)
    , m_player(player)
{
}

CompletionSound &CompletionSound::shared()
{
    // Declared before sound, which keeps a reference to it: statics are destroyed in reverse
    // order.
    static CanberraPlayer player;
    static CompletionSound sound(Defaults::shared(), player);
    return sound;
}

void CompletionSound::play()
{
    const QString name = m_defaults.text(QStringLiteral("soundName"));
    // A volume lies between 0 and 1; clamping also keeps any stored number
    // within single precision.
    const float volume = float(std::clamp(m_defaults.number(QStringLiteral("soundVolume")), 0.0, 1.0));

    if (m_playing) {
        m_player.stop();
        m_playing = false;
    }
    const QString eventId = SystemSounds::eventId(name).value_or(*SystemSounds::eventId(QStringLiteral("Glass")));
    m_playing = m_player.play(eventId, volume);
}
