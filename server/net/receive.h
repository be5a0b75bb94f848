#pragma once

#include "core/net/line_reader.h"

namespace dk::srv {

enum class Received { Some, Nothing, Closed };

// One read of what the system holds for a non-blocking descriptor, at most
// 64 KiB, appended to reader. The read goes through a block of the stack, so
// the reader holds only the bytes of lines not yet taken, never a read-sized
// block per connection. Nothing: nothing to read now. Closed: the peer ended
// the stream (errno is then 0) or the read failed (errno says why).
Received receive_into(int descriptor, LineReader &reader);

} // namespace dk::srv
