#pragma once
// Progress shown at a rate the eye follows. A loop that reports every record asks
// due() each time and repaints only when it answers true: at most once every
// `intervalMs`, the first call included. The final state is the caller's to show.
#include <QElapsedTimer>

class Pace
{
public:
    explicit Pace(int intervalMs = 40) : m_interval(intervalMs) {}

    bool due()
    {
        if (m_clock.isValid() && m_clock.elapsed() < m_interval)
            return false;
        m_clock.start();
        return true;
    }
    void reset() { m_clock.invalidate(); }

private:
    QElapsedTimer m_clock;
    int m_interval;
};
