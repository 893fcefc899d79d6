#include "driver/program_entry.h"

#include <new>

#include "driver/errors.h"
#include "driver/shared_state.h"
#include "driver/update_sequence.h"
#include "lang/lang_unit.h"

namespace tilo {

int RunProgramEntry(Platform& platform) {
    SharedState state;
    InitSharedState(platform, state);
    state.PackageNameKey = "diduvud";
    state.PackageFileName = "mavu.3bs";
    state.PackageVersion = 1;
    LangUnit lang(platform, state);
    OwnedKernelHandle hostMapping;
    // Errors that no step of the update handles end here: one clear box, never a crash dialog.
    try {
        return ExitCodeOf(RunUpdate(platform, state, lang, hostMapping));
    } catch (const UpdaterError& error) {
        state.SharedRegistry->CloseKey();
        ShowErrorBilingual(platform, state, error.English() + "\r\nThe update has stopped.",
                           error.Russian() + "\r\nОбновление остановлено.");
    } catch (const std::bad_alloc&) {
        state.SharedRegistry->CloseKey();
        ShowErrorBilingual(platform, state, "There is not enough memory to go on.\r\nThe update has stopped.",
                           "Недостаточно памяти.\r\nОбновление остановлено.");
    } catch (const std::exception&) {
        state.SharedRegistry->CloseKey();
        ShowErrorBilingual(platform, state, "An unexpected error occurred.\r\nThe update has stopped.",
                           "Произошла непредвиденная ошибка.\r\nОбновление остановлено.");
    }
    return kExitUnexpectedError;
}

}  // namespace tilo
