#pragma once

#include <chrono>

namespace dk::srv {

// Lets a repeated complaint reach the log at most once a period, counting
// the repeats it held back, so that whoever provokes it cannot fill the disk.
// Plain C++: the web site's network thread uses it too.
class LogThrottle {
public:
    using Clock = std::chrono::steady_clock;

    explicit LogThrottle(std::chrono::milliseconds period = std::chrono::seconds(1))
        : period_(period)
    {}

    // Whether to write the complaint now; *held_back then tells how many
    // were dropped since the last one written.
    bool due(Clock::time_point now, int *held_back)
    {
        if (written_ && now - last_ < period_) {
            ++held_back_;
            return false;
        }
        written_ = true;
        last_ = now;
        *held_back = held_back_;
        held_back_ = 0;
        return true;
    }

private:
    std::chrono::milliseconds period_;
    Clock::time_point last_{};
    bool written_ = false;
    int held_back_ = 0;
};

} // namespace dk::srv
