/*
 * Moves a fake date behind a watcher and counts its signals: starting or checking again on the
 * same date gives none, a change in either direction gives one.
 */
#include "date_watcher.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(DateWatcher, SignalsOncePerNewDate)
{
    QDate today(2024, 2, 28);
    DateWatcher watcher([&] { return today; });
    QSignalSpy changes(&watcher, &DateWatcher::dayChanged);
    watcher.start();
    watcher.check();
    EXPECT_EQ(changes.size(), 0);
    today = today.addDays(1);
    watcher.check();
    watcher.check();
    EXPECT_EQ(changes.size(), 1);
    today = today.addDays(-1); // the clock set back is a change too
    watcher.check();
    EXPECT_EQ(changes.size(), 2);
}
