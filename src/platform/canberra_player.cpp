#include "canberra_player.h"

#include <QCoreApplication>
#include <QMutex>

#include <canberra.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>

namespace {

// libcanberra plays each sound on a detached thread of its backend module. Destroying a context
// waits only until those threads have left its list, not until they have returned, and then
// unloads the module: a thread still on its way out runs in unmapped code. So contexts are
// never destroyed: one per driver serves every player of the process, and each player cancels
// its own sounds by an id of its own.
ca_context *sharedContext(const QByteArray &driver)
{
    static QMutex mutex;
    // Reachable to the end, so that leak checkers see them kept rather than lost.
    static auto &contexts = *new std::map<QByteArray, ca_context *>;
    const QMutexLocker locker(&mutex);
    if (const auto found = contexts.find(driver); found != contexts.end())
        return found->second;
    ca_context *context = nullptr;
    if (ca_context_create(&context) != CA_SUCCESS)
        return nullptr;
    if (!driver.isEmpty())
        ca_context_set_driver(context, driver.constData());
    const QByteArray name = QCoreApplication::applicationName().toUtf8();
    if (!name.isEmpty())
        ca_context_change_props(context, CA_PROP_APPLICATION_NAME, name.constData(), nullptr);
    contexts.emplace(driver, context);
    return context;
}

std::atomic<uint32_t> nextId{1};

} // namespace

CanberraPlayer::CanberraPlayer(const QByteArray &driver)
    : m_context(sharedContext(driver))
    , m_id(nextId.fetch_add(1))
{
}

CanberraPlayer::~CanberraPlayer()
{
    stop();
}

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
    m_lastError = ca_context_play_full(m_context, m_id, props, nullptr, nullptr);
    ca_proplist_destroy(props);
    return m_lastError == CA_SUCCESS;
}

void CanberraPlayer::stop()
{
    if (m_context)
        ca_context_cancel(m_context, m_id);
}
