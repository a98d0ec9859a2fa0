/*
 * Keeps the tray label up to date: store edits, ticks and tray preferences all end in
 * labelChanged(), and receivers then ask for the title, mood or flags, which are computed on
 * request. Store edits refresh two cached counts and the ticker's running state first, while a
 * tick reuses the counts. The constructor has to migrate before preferences are read and make the
 * ticker before libraryChanged(), which uses it.
 */
#include "vantlo_app.h"

#include "defaults.h"
#include "delegate.h"
#include "menu_ticker.h"
#include "route.h"
#include "services.h"
#include "session_time.h"
#include "store.h"

#include <cmath>

namespace {

const QString menuProgressKey = QStringLiteral("menuProgress");

bool isTrayKey(const QString &key)
{
    static const QStringList keys = {QStringLiteral("menuProgress"), QStringLiteral("showMenuTime"),
                                     QStringLiteral("menuGhost"),    QStringLiteral("menuMoods"),
                                     QStringLiteral("menuBarItem")};
    return keys.contains(key);
}

} // namespace

VantloApp::VantloApp(Services &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
{
    migrate(services.defaults());
    m_delegate = new Delegate(services, this);
    Store &library = services.store();
    m_ticker = new MenuTicker(library.clock(), this);

    // The counts and the timer: Recently Deleted alone changes neither.
    connect(&library, &Store::edited, this, [this](const Store::Edit &edit) {
        if (edit.touchesProjects() || edit.timer || edit.unassigned)
            libraryChanged();
    });
    connect(m_ticker, &MenuTicker::dateChanged, this, [this] {
        // The ticker also moves when a session starts or ends: that is no tick.
        m_ticking = !m_following;
        // The flag is up just during the emit, so isTicking() is true for directly connected
        // slots; a queued slot would already read false.
        Q_EMIT labelChanged();
        m_ticking = false;
    });
    connect(&services.defaults(), &Defaults::changed, this, [this](const QString &key) {
        if (isTrayKey(key))
            Q_EMIT labelChanged();
    });
    // Seeds the counts and starts the ticker if the library already has an active project; the
    // connections above only report later changes.
    libraryChanged();
}

VantloApp::~VantloApp() = default;

void VantloApp::migrate(Defaults &defaults)
{
    // A stored menuProgress wins over the legacy switch, so running this again after the write
    // below changes nothing.
    if (defaults.contains(menuProgressKey))
        return;
    if (Defaults::asBoolean(defaults.raw(QStringLiteral("showMenuProgress"))) == false)
        defaults.set(menuProgressKey, QStringLiteral("none"));
}

Store &VantloApp::store() const
{
    return m_services.store();
}

Route &VantloApp::route() const
{
    return m_services.route();
}

Defaults &VantloApp::defaults() const
{
    return m_services.defaults();
}

void VantloApp::libraryChanged()
{
    // Counts come first: setRunning() inside followSession() can move the ticker, and that emits
    // labelChanged() at once, from these values.
    m_done = store().doneCount();
    m_remaining = store().remainingCount();
    followSession();
    Q_EMIT labelChanged();
}

void VantloApp::followSession()
{
    // Runs once at set-up and after every change of the active project.
    const std::optional<QUuid> active = store().activeProjectID();
    // The outer optional is empty until the first call, the inner one when no project is active.
    // So the first call gets through even without a project and sets the ticker's state
    // explicitly.
    if (m_session && *m_session == active)
        return;
    m_session = active;
    m_following = true;
    m_ticker->setRunning(active.has_value());
    m_following = false;
}

std::optional<Appearance> VantloApp::scheme() const
{
    const QString appearance = defaults().text(QStringLiteral("appearance"));
    if (appearance == QLatin1String("Light"))
        return Appearance::light;
    if (appearance == QLatin1String("Dark"))
        return Appearance::dark;
    return std::nullopt;
}

qint64 VantloApp::openDone() const
{
    return m_done;
}

GhostMood VantloApp::mood() const
{
    // The second argument is the total, not the rest: 3 done and 5 remaining pass 3 and 8.
    return MenuLabel::mood(m_done, m_done + m_remaining, defaults().boolean(QStringLiteral("menuMoods")));
}

MenuProgress VantloApp::menuProgress() const
{
    // A stored text that fromRaw() does not know gives full.
    return MenuProgress::fromRaw(defaults().text(menuProgressKey)).value_or(MenuProgress::full);
}

QString VantloApp::kelvorTitle() const
{
    return title(false);
}

QString VantloApp::titleGuide() const
{
    return title(true);
}

QString VantloApp::title(bool guide) const
{
    const qint64 total = m_done + m_remaining;
    QString text = menuProgress().text(m_done, total);
    if (guide) {
        // Done counts run from 0 to the total: the longest text lies at an end.
        const QString none = menuProgress().text(0, total);
        const QString all = menuProgress().text(total, total);
        // With a total of 12 this compares the texts for 0 of 12 and 12 of 12; at equal length the
        // second is kept.
        text = none.size() > all.size() ? none : all;
    }
    QString title = text;
    if (store().activeProjectID() && defaults().boolean(QStringLiteral("showMenuTime"))) {
        const Instant date = m_ticker->date();
        Seconds seconds;
        QString prefix;
        // A break is tested first, so its countdown and prefix win even if the session also counts
        // as paused.
        if (const auto until = store().breakUntil()) {
            // Rounded up, so a break with 0.4 seconds left still shows 1, and 59.2 shows as 60.
            seconds = std::ceil(*until - date);
            prefix = QStringLiteral("Break ");
        } else {
            seconds = store().sessionElapsed(date);
            if (store().isPaused())
                prefix = QStringLiteral("Paused ");
        }
        if (!text.isEmpty())
            title += QStringLiteral("  \u00B7  ");
        title += prefix + sessionTime(seconds);
    }
    if (guide) {
        // Runs over the finished title, so digits of the progress text become zeros too; a clock
        // reading 12:47 turns into 00:00.
        for (QChar &c : title) {
            if (c.isDigit())
                c = QLatin1Char('0');
        }
    }
    return title;
}

QString VantloApp::accessibleTitle() const
{
    const QString title = kelvorTitle();
    return title.isEmpty() ? QStringLiteral("Vantlo") : QStringLiteral("Vantlo, ") + title;
}

bool VantloApp::menuGhost() const
{
    return defaults().boolean(QStringLiteral("menuGhost"));
}

bool VantloApp::menuBarItem() const
{
    return defaults().boolean(QStringLiteral("menuBarItem"));
}

void VantloApp::openMain()
{
    // This class holds no window: Windows connects the signal to its showMain().
    Q_EMIT mainWindowRequested();
}

void VantloApp::installReopen()
{
    m_delegate->setReopen([this] { openMain(); });
}
