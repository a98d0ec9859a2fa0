#pragma once

#include "idle_source.h"

// An idle source that answers what a test sets.
class FakeIdleSource final : public IdleSource {
public:
    explicit FakeIdleSource(Seconds seconds = 0)
        : m_seconds(seconds)
    {
    }

    Seconds idleSeconds() override
    {
        ++m_calls;
        return m_seconds;
    }
    void setIdleSeconds(Seconds seconds) { m_seconds = seconds; }
    int calls() const { return m_calls; }

private:
    Seconds m_seconds;
    int m_calls = 0;
};
