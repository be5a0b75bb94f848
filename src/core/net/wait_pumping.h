#pragma once

namespace dk {

// Returns after the given time has passed, handling window and socket events
// meanwhile, so that responses arriving during the wait are dispatched first.
void wait_pumping(int milliseconds);

} // namespace dk
