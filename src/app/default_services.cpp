#include "app/default_services.h"

#include "core/net/wire_text.h"
#include "core/session/machine_ids.h"
#include "core/session/sound_output.h"

namespace dk {

std::unique_ptr<SoundOutput> make_platform_sound()
{
    return std::make_unique<RecordingSound>();
}

std::unique_ptr<MachineIdSource> make_platform_machine_ids()
{
    return std::make_unique<FixedMachineIds>(kEmptyMarkerText, kEmptyMarkerText);
}

} // namespace dk
