#pragma once

#include <memory>

namespace dk {

class MachineIdSource;
class SoundOutput;

// The real implementations of the client's services on this platform.
std::unique_ptr<SoundOutput> make_platform_sound();
std::unique_ptr<MachineIdSource> make_platform_machine_ids();

} // namespace dk
