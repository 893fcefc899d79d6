#include "driver/program_entry.h"

#include "driver/shared_state.h"

namespace tilo {

int RunProgramEntry(Platform& platform) {
    SharedState state;
    InitSharedState(platform, state);
    return 0;
}

}  // namespace tilo
