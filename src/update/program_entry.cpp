#include "update/program_entry.h"

#include <new>
#include <string>

#include "core/errors.h"
#include "core/shared_state.h"
#include "lang/lang_unit.h"
#include "update/start_up.h"
#include "update/update_sequence.h"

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
    std::string english, russian;
    try {
        return ExitCodeOf(RunUpdate(platform, state, lang, hostMapping));
    } catch (const UpdaterError& error) {
        english = error.English();
        russian = error.Russian();
    } catch (const std::bad_alloc&) {
        english = "There is not enough memory to go on.";
        russian = "Недостаточно памяти.";
    } catch (const std::exception&) {
        english = "An unexpected error occurred.";
        russian = "Произошла непредвиденная ошибка.";
    }
    state.SharedRegistry->CloseKey();
    ShowErrorBilingual(platform, state, english + "\r\nThe update has stopped.", russian + "\r\nОбновление остановлено.");
    return kExitUnexpectedError;
}

}  // namespace tilo
