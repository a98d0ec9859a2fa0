/*
 * Plays event sounds by name through libcanberra, with one context per object that lives from
 * constructor to destructor. If the context cannot be created the pointer stays null, and play(),
 * stop() and the destructor check for that. Each play() records its outcome in m_lastError.
 */
#include "canberra_player.h"

#include <QCoreApplication>

#include <canberra.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Each player has a context of its own, so one id serves.
constexpr uint32_t soundId = 1;

} // namespace

CanberraPlayer::CanberraPlayer(const QByteArray &driver)
{
    if (ca_context_create(&m_context) != CA_SUCCESS) {
        m_context = nullptr;
        return;
    }
    // Comes before any sound, as libcanberra opens its driver with the first one.
    if (!driver.isEmpty())
        ca_context_set_driver(m_context, driver.constData());
    const QByteArray name = QCoreApplication::applicationName().toUtf8();
    if (!name.isEmpty())
        ca_context_change_props(m_context, CA_PROP_APPLICATION_NAME, name.constData(), nullptr);
}

CanberraPlayer::~CanberraPlayer()
{
    if (m_context)
        ca_context_destroy(m_context);
}

// Turns a linear volume into decibels: 1 gives "0.00", 0.5 gives "-6.02" and 0.1 gives "-20.00".
// Values above 1 are cut to 1, so nothing is amplified.
std::optional<QByteArray> CanberraPlayer::decibels(float volume)
{
    if (!(volume > 0)) // silent, or not a number
        return std::nullopt;
    const double gain = 20 * std::log10(std::min(double(volume), 1.0));
    // libcanberra reads the text with strtod, in the process's C locale, the
    // same locale whose decimal point snprintf writes.
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", gain);
    return QByteArray(text);
}

bool CanberraPlayer::play(const QString &eventId, float volume)
{
    if (!m_context) {
        m_lastError = CA_ERROR_STATE;
        return false;
    }
    const std::optional<QByteArray> gain = decibels(volume);
    if (!gain) {
        // Silence is no failure: play() returns false, but the error code says success.
        m_lastError = CA_SUCCESS;
        return false;
    }
    ca_proplist *props = nullptr;
    m_lastError = ca_proplist_create(&props);
    if (m_lastError != CA_SUCCESS)
        return false;
    const QByteArray id = eventId.toUtf8();
    ca_proplist_sets(props, CA_PROP_EVENT_ID, id.constData());
    ca_proplist_sets(props, CA_PROP_CANBERRA_VOLUME, gain->constData());
    // Returns without waiting for the sound to end, so true means started, not finished.
    m_lastError = ca_context_play_full(m_context, soundId, props, nullptr, nullptr);
    ca_proplist_destroy(props);
    return m_lastError == CA_SUCCESS;
}

void CanberraPlayer::stop()
{
    if (m_context)
        ca_context_cancel(m_context, soundId);
}
