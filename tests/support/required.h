/*
 * Ends a test early when a precondition does not hold, with the outcome, failure or skip, picked
 * at run time.
 */
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

// Under CI (CI=true) a test whose environment is missing fails; elsewhere it skips.
inline bool underCI()
{
    // Compares exactly: an unset variable, CI=1 or CI=TRUE all count as not under CI.
    return qgetenv("CI") == "true";
}

// Both outcomes return from the enclosing void function, so inside a helper this ends the helper
// and not its caller.
#define VANTLO_REQUIRE(condition, why)                                                                 \
    do {                                                                                               \
        if (!(condition)) {                                                                            \
            if (underCI())                                                                             \
                FAIL() << why;                                                                         \
            else                                                                                       \
                GTEST_SKIP() << why;                                                                   \
        }                                                                                              \
    } while (false)
