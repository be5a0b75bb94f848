#pragma once

#include <QtGlobal>

#include <algorithm>
#include <limits>

namespace dk {

// Numbers the server sends, made safe to compute with: any int32 the wire
// carries must neither overflow nor turn a count-down negative.

// Seconds as the milliseconds a timer counts: computed in 64 bits and held
// to what a timer takes (0 to INT_MAX).
inline int timer_ms(qint64 seconds)
{
    constexpr qint64 kMax = std::numeric_limits<int>::max();
    return int(std::min(std::clamp<qint64>(seconds, 0, kMax) * 1000, kMax));
}

// A count moved by delta, held inside int's range.
inline int saturating_add(int value, int delta)
{
    return int(std::clamp<qint64>(qint64(value) + delta, std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()));
}

} // namespace dk
