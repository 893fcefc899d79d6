// Who holds a file open, as the Restart Manager knows it. rstrtmgr.dll (Vista on) is loaded only when a run
// asks.
#include "platform/win32/windows_api.h"

#include <restartmanager.h>

#include "platform/win32/code_pages.h"
#include "platform/win32/system_library.h"
#include "platform/win32/unique_handles.h"
#include "platform/win32/win32_platform.h"

namespace tilo::win32 {
namespace {

using RmStartSessionFunction = DWORD(WINAPI*)(DWORD*, DWORD, WCHAR*);
using RmEndSessionFunction = DWORD(WINAPI*)(DWORD);
using RmRegisterResourcesFunction = DWORD(WINAPI*)(DWORD, UINT, LPCWSTR*, UINT, RM_UNIQUE_PROCESS*, UINT, LPCWSTR*);
using RmGetListFunction = DWORD(WINAPI*)(DWORD, UINT*, UINT*, RM_PROCESS_INFO*, DWORD*);
using QueryFullProcessImageNameFunction = BOOL(WINAPI*)(HANDLE, DWORD, LPSTR, PDWORD);

constexpr char kRestartManager[] = "rstrtmgr.dll";

// A Restart Manager session, ended on every path.
class RestartManagerSession {
public:
    RestartManagerSession() {
        static LazyFunction<RmStartSessionFunction> lookup{kRestartManager, "RmStartSession"};
        const auto start = lookup.get();
        WCHAR key[CCH_RM_SESSION_KEY + 1];  // written by the call, not used after it
        result_ = start != nullptr ? start(&handle_, 0, key) : ERROR_PROC_NOT_FOUND;
    }
    ~RestartManagerSession() {
        static LazyFunction<RmEndSessionFunction> lookup{kRestartManager, "RmEndSession"};
        if (result_ == ERROR_SUCCESS)
            if (const auto end = lookup.get()) end(handle_);
    }
    RestartManagerSession(const RestartManagerSession&) = delete;
    RestartManagerSession& operator=(const RestartManagerSession&) = delete;
    DWORD Result() const { return result_; }
    DWORD Handle() const { return handle_; }

private:
    DWORD handle_ = 0;
    DWORD result_;
};

// The image of the process, when it is still the one the Restart Manager named (a process id may be reused),
// into `path`: its length, 0 when it cannot be asked. Nothing here allocates or throws.
DWORD ImageOf(const RM_UNIQUE_PROCESS& process, char (&path)[MAX_PATH * 2]) noexcept {
    static LazyFunction<QueryFullProcessImageNameFunction> lookup{"kernel32.dll", "QueryFullProcessImageNameA"};
    const auto imageName = lookup.get();
    if (imageName == nullptr) return 0;
    const UniqueHandle handle(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process.dwProcessId));
    FILETIME created, exited, kernel, user;
    if (!handle || !::GetProcessTimes(handle.get(), &created, &exited, &kernel, &user) ||
        created.dwLowDateTime != process.ProcessStartTime.dwLowDateTime ||
        created.dwHighDateTime != process.ProcessStartTime.dwHighDateTime)
        return 0;
    DWORD size = sizeof path;
    return imageName(handle.get(), 0, path, &size) ? size : 0;
}

}  // namespace

std::uint32_t Win32Processes::ListFileHolders(const std::string& path, std::vector<FileHolder>& holders) {
    static LazyFunction<RmRegisterResourcesFunction> registerLookup{kRestartManager, "RmRegisterResources"};
    static LazyFunction<RmGetListFunction> getListLookup{kRestartManager, "RmGetList"};
    holders.clear();
    const RestartManagerSession session;
    if (session.Result() != ERROR_SUCCESS) return session.Result();
    const auto registerResources = registerLookup.get();
    const auto getList = getListLookup.get();
    if (registerResources == nullptr || getList == nullptr) return ERROR_PROC_NOT_FOUND;
    const std::wstring wide = Widen(path, CP_ACP);
    LPCWSTR files[] = {wide.c_str()};
    if (const DWORD error = registerResources(session.Handle(), 1, files, 0, nullptr, 0, nullptr)) return error;

    // Room for the entries, as bytes: the list is read in place.
    std::vector<std::uint8_t> room;
    UINT count = 0;
    DWORD error = ERROR_MORE_DATA;
    // The list may grow between the calls: ask again with room for what it said it needs.
    for (int tries = 0; tries < 4 && error == ERROR_MORE_DATA; ++tries) {
        UINT needed = 0;
        count = static_cast<UINT>(room.size() / sizeof(RM_PROCESS_INFO));
        DWORD reasons = 0;
        error = getList(session.Handle(), &needed, &count,
                        count == 0 ? nullptr : reinterpret_cast<RM_PROCESS_INFO*>(room.data()), &reasons);
        if (error == ERROR_MORE_DATA) room.resize(needed * sizeof(RM_PROCESS_INFO));
    }
    if (error != ERROR_SUCCESS) return error;
    const auto* found = reinterpret_cast<const RM_PROCESS_INFO*>(room.data());
    holders = std::vector<FileHolder>(count);
    for (UINT i = 0; i < count; ++i) {
        FileHolder& holder = holders[i];
        holder.processId = found[i].Process.dwProcessId;
        // The name up to its nul, found within its array (no wcslen to import for it).
        const WCHAR* name = found[i].strAppName;
        std::size_t length = 0;
        while (length < std::size(found[i].strAppName) && name[length] != L'\0') ++length;
        holder.applicationName = Narrow({name, length}, CP_ACP);
        holder.sessionId = found[i].TSSessionId;
        char image[MAX_PATH * 2];
        holder.imagePath.assign(image, ImageOf(found[i].Process, image));
    }
    return 0;
}

}  // namespace tilo::win32
