#pragma once

#include "sound_player.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

struct ca_context;

// Event sounds through libcanberra, which finds them in the desktop's sound
// theme. stop() cancels only what this player started; so does destruction.
class CanberraPlayer final : public SoundPlayer {
public:
    // driver: a libcanberra backend by name ("alsa", "pulse"); empty lets it choose.
    explicit CanberraPlayer(const QByteArray &driver = {});
    ~CanberraPlayer() override;

    CanberraPlayer(const CanberraPlayer &) = delete;
    CanberraPlayer &operator=(const CanberraPlayer &) = delete;

    bool play(const QString &eventId, float volume) override;
    void stop() override;

    // libcanberra's code for the last play(): 0 on success, CA_ERROR_* else.
    int lastError() const { return m_lastError; }

    // A linear volume as libcanberra's gain text in decibels; none for silence.
    // Volumes above 1 play at full volume.
    static std::optional<QByteArray> decibels(float volume);

private:
    ca_context *m_context = nullptr; // shared by the process's players, never destroyed
    uint32_t m_id = 0;
    int m_lastError = 0;
};
