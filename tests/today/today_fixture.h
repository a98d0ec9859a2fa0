#pragma once

#include "click_tracker.h"
#include "completion_sound.h"
#include "recording_player.h"
#include "store_fixture.h"

#include <QTimeZone>
#include <QWidget>

#include <ostream>

class QTimer;

// Readable texts in failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// Counts what the completion sound would play.
// A store with a settable clock in a fixed zone, English texts, a click
// tracker and a silent completion sound; widgets start in light appearance.
class TodayTest : public StoreTest {
protected:
    TodayTest();
    ~TodayTest() override;

    // Opens the store over the library, committed as is.
    Store &openWith(const Store::Library &library);
    // An instant of a wall-clock time in the test's zone.
    Instant at(int y, int m, int d, int h = 12, int min = 0, double sec = 0) const;
    // Fires a timer as if its interval had passed.
    static void fire(QTimer *timer);

    ClickTracker tracker;
    QTimeZone zone{"Europe/Berlin"};
    RecordingPlayer player;
    CompletionSound sound{*defaults, player};
};

// The first descendant of widget with the object name.
template<typename T>
T *child(QWidget *widget, const QString &name)
{
    return widget->findChild<T *>(name);
}
