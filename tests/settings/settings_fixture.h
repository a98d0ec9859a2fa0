#pragma once

#include "notification_probe.h"
#include "preferences.h"
#include "sound_player.h"
#include "store_fixture.h"

#include <QPointer>
#include <QStringList>
#include <QTabWidget>

// A probe that answers when told to.
class FakeProbe final : public NotificationProbe {
public:
    bool gate() const override { return true; }
    void check() override { ++checks; }
    void answer(bool blocked) { Q_EMIT checked(blocked); }

    int checks = 0;
};

// Writes what it is asked to do into a log.
class FakePlayer final : public SoundPlayer {
public:
    explicit FakePlayer(QStringList &log)
        : m_log(log)
    {
    }
    bool play(const QString &eventId, float volume) override
    {
        m_log.append(QStringLiteral("play(%1, %2)").arg(eventId).arg(double(volume)));
        return true;
    }
    void stop() override { m_log.append(QStringLiteral("stop")); }

private:
    QStringList &m_log;
};

// A settings window over a temporary store and preferences, with fakes for
// everything outside the process.
class SettingsTest : public StoreTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the window, shown and exposed, on the given tab.
    Preferences *openWindow(int tab = 0);
    template <typename Page>
    Page *page() const
    {
        return window->findChild<Page *>();
    }
    template <typename W>
    W *find(const QString &objectName) const
    {
        return window->findChild<W *>(objectName);
    }
    void showTab(int tab);
    // Writes a backup file holding the given number of projects, dated at.
    QString writeBackup(const QString &name, int projects, Instant at);

    FakeProbe probe;
    QStringList sounds;
    QStringList revealed;
    int settingsOpened = 0;
    QPointer<Preferences> window;
};

// Sets a file's modification date.
void setFileDate(const QString &path, Instant at);
