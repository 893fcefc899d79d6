#include "update/usage.h"

#include "core/shared_state.h"
#include "update/update_sequence.h"

namespace tilo {
namespace {

constexpr std::uint32_t kUsageStyle = 0x40;         // MB_ICONINFORMATION
constexpr std::uint32_t kUnknownOptionStyle = 0x30;  // MB_ICONWARNING

constexpr char kUsageEnglish[] =
    "tilo-update.exe [modest [runapp]] [/quiet] [/log[=PATH]]\r\n"
    "\r\n"
    "(nothing)  asks before it installs, then offers to start Tilo\r\n"
    "modest  installs without a question\r\n"
    "runapp  after modest: starts Tilo at the end\r\n"
    "/quiet  shows no box: each goes to the log, a question counts as No\r\n"
    "/log  writes a run log to %TEMP%\\tilo-update.log\r\n"
    "/log=PATH or /log:PATH  writes the run log to PATH\r\n"
    "/?  shows this and does nothing else\r\n"
    "\r\n"
    "Exit codes: 0 installed, 1 declined, 2 refused before installing, 3 the updater is damaged, "
    "4 the package stayed in use, 5 the package could not be written, 6 unexpected error, "
    "3010 installed at the next restart, 1639 this usage was shown (nothing was done).";

constexpr char kUsageRussian[] =
    "tilo-update.exe [modest [runapp]] [/quiet] [/log[=ПУТЬ]]\r\n"
    "\r\n"
    "(без ключей)  спрашивает перед установкой, затем предлагает запустить Тило\r\n"
    "modest  устанавливает без вопросов\r\n"
    "runapp  после modest: запускает Тило в конце\r\n"
    "/quiet  не показывает окон: каждое сообщение идёт в журнал, вопрос считается ответом \"Нет\"\r\n"
    "/log  пишет журнал в %TEMP%\\tilo-update.log\r\n"
    "/log=ПУТЬ или /log:ПУТЬ  пишет журнал в файл ПУТЬ\r\n"
    "/?  показывает эту справку и больше ничего не делает\r\n"
    "\r\n"
    "Коды завершения: 0 установлено, 1 отказ, 2 отказ до установки, 3 программа обновления повреждена, "
    "4 пакет остался занят, 5 пакет не записан, 6 непредвиденная ошибка, "
    "3010 установится при перезагрузке, 1639 показана эта справка (ничего не сделано).";

}  // namespace

int ShowUsage(Platform& platform, const CommandLine& line, RunLog& log) {
    std::string english, russian;
    for (const std::string& option : line.unknownOptions) {
        const std::string unknown = "Unknown option: " + option;
        log.Add(unknown);
        english += unknown;
        english += "\r\n";
        russian += "Неизвестный ключ: ";
        russian += option;
        russian += "\r\n";
    }
    if (!english.empty()) {
        english += "\r\n";
        russian += "\r\n";
    }
    english += kUsageEnglish;
    russian += kUsageRussian;
    log.Add("The usage is shown; nothing is updated");
    ShowBilingualOnItsOwn(platform, english, russian,
                          line.unknownOptions.empty() ? kUsageStyle : kUnknownOptionStyle);
    return kExitUsage;
}

}  // namespace tilo
