/*
 * Raises SIGTERM, SIGINT and SIGHUP in the test process and checks that each becomes a
 * quitRequested signal carrying its number, though only once the event loop runs, and that a
 * second holder stays inactive beside the first.
 */
#include "termination_signals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <csignal>

TEST(TerminationSignals, EachSignalBecomesAQuitRequestOnTheLoop)
{
    TerminationSignals termination;
    // Without an active holder, the first raise below would end the whole test process.
    ASSERT_TRUE(termination.isActive());
    TerminationSignals second; // one holder at a time
    EXPECT_FALSE(second.isActive());
    QSignalSpy requests(&termination, &TerminationSignals::quitRequested);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        ASSERT_EQ(::raise(signal), 0);
        EXPECT_EQ(requests.size(), 0); // nothing runs inside the handler
        ASSERT_TRUE(requests.wait(2000)) << signal;
        EXPECT_EQ(requests.takeFirst().at(0).toInt(), signal);
    }
}
