// Starting a program through the desktop shell's own ShellExecute, so that it runs with the shell's token (the
// desktop user's, not elevated) however elevated the caller is. ole32 and oleaut32 are loaded only here.
#include "platform/win32/windows_api.h"

#include <exdisp.h>
#include <servprov.h>
#include <shldisp.h>
#include <shlguid.h>
#include <shobjidl.h>

#include "platform/win32/code_pages.h"
#include "platform/win32/system_library.h"
#include "platform/win32/unique_handles.h"
#include "platform/win32/win32_platform.h"

namespace tilo::win32 {
namespace {

using CoInitializeExFunction = HRESULT(WINAPI*)(LPVOID, DWORD);
using CoUninitializeFunction = void(WINAPI*)();
using CoCreateInstanceFunction = HRESULT(WINAPI*)(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID*);
using SysAllocStringLenFunction = BSTR(WINAPI*)(const OLECHAR*, UINT);
using VariantClearFunction = HRESULT(WINAPI*)(VARIANTARG*);

// The two ids that the headers leave to libuuid, whose one object would bring about 1.6 KB of other ids along.
constexpr GUID kClsidShellWindows = {0x9BA05972, 0xF6A8, 0x11CF, {0xA4, 0x42, 0x00, 0xA0, 0xC9, 0x0A, 0x8F, 0x39}};
constexpr GUID kSidTopLevelBrowser = {0x4C96BE40, 0x915C, 0x11CF, {0x99, 0xD3, 0x00, 0xAA, 0x00, 0x4A, 0xE8, 0x37}};

// COM on this thread for as long as the object lives.
class ComApartment {
public:
    ComApartment() {
        static LazyFunction<CoInitializeExFunction> lookup{"ole32.dll", "CoInitializeEx"};
        const auto initialize = lookup.get();
        result_ = initialize != nullptr ? initialize(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)
                                        : HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    }
    ~ComApartment() {
        static LazyFunction<CoUninitializeFunction> lookup{"ole32.dll", "CoUninitialize"};
        if (SUCCEEDED(result_))
            if (const auto uninitialize = lookup.get()) uninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    HRESULT Result() const { return result_; }

private:
    HRESULT result_;
};

// A VARIANT that is cleared (its BSTR freed) on every path.
class OwnedVariant {
public:
    OwnedVariant() = default;  // zero bytes: VT_EMPTY
    ~OwnedVariant() {
        static LazyFunction<VariantClearFunction> lookup{"oleaut32.dll", "VariantClear"};
        if (const auto clear = lookup.get()) clear(&value_);
    }
    OwnedVariant(const OwnedVariant&) = delete;
    OwnedVariant& operator=(const OwnedVariant&) = delete;

    // An ANSI text, up to its first nul, as a BSTR; false when it cannot be made. Converted straight into the
    // BSTR: nothing here allocates through the C++ runtime, so nothing on the shell's thread can throw.
    bool SetText(const char* text) noexcept {
        static LazyFunction<SysAllocStringLenFunction> lookup{"oleaut32.dll", "SysAllocStringLen"};
        const auto allocateLength = lookup.get();
        // The length with the terminating nul.
        const int length = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
        if (allocateLength == nullptr || length <= 0) return false;
        value_.bstrVal = allocateLength(nullptr, static_cast<UINT>(length - 1));
        if (value_.bstrVal == nullptr) return false;
        value_.vt = VT_BSTR;
        ::MultiByteToWideChar(CP_ACP, 0, text, -1, value_.bstrVal, length);
        return true;
    }
    void SetInteger(LONG number) {
        value_.vt = VT_I4;
        value_.lVal = number;
    }
    VARIANT* get() { return &value_; }
    VARIANT& operator*() { return value_; }
    BSTR Text() const { return value_.bstrVal; }

private:
    VARIANT value_{};
};

// The desktop window's view through the shell's list of windows, and the shell object behind it.
ShellStartResult DesktopShellDispatch(ComPtr<IShellDispatch2>& shell) noexcept {
    static LazyFunction<CoCreateInstanceFunction> lookup{"ole32.dll", "CoCreateInstance"};
    const auto create = lookup.get();
    if (create == nullptr) return {ShellStep::ShellWindows, HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND)};
    ComPtr<IShellWindows> windows;
    HRESULT result = create(kClsidShellWindows, nullptr, CLSCTX_LOCAL_SERVER, __uuidof(IShellWindows),
                            windows.put_void());
    if (FAILED(result)) return {ShellStep::ShellWindows, result};

    OwnedVariant desktopLocation, noRoot;
    desktopLocation.SetInteger(CSIDL_DESKTOP);
    LONG window = 0;
    ComPtr<IDispatch> desktop;
    result = windows->FindWindowSW(desktopLocation.get(), noRoot.get(), SWC_DESKTOP, &window, SWFO_NEEDDISPATCH,
                                   desktop.put());
    // S_FALSE: no desktop window, so no shell runs; the chain cannot go on without it.
    if (result != S_OK || !desktop) return {ShellStep::DesktopWindow, result};

    ComPtr<IServiceProvider> services;
    ComPtr<IShellBrowser> browser;
    ComPtr<IShellView> view;
    ComPtr<IDispatch> background;
    if (FAILED(result = desktop->QueryInterface(__uuidof(IServiceProvider), services.put_void())) ||
        FAILED(result = services->QueryService(kSidTopLevelBrowser, __uuidof(IShellBrowser), browser.put_void())) ||
        FAILED(result = browser->QueryActiveShellView(view.put())) ||
        FAILED(result = view->GetItemObject(SVGIO_BACKGROUND, __uuidof(IDispatch), background.put_void())))
        return {ShellStep::DesktopView, result};
    ComPtr<IShellFolderViewDual> folderView;
    ComPtr<IDispatch> application;
    if (FAILED(result = background->QueryInterface(__uuidof(IShellFolderViewDual), folderView.put_void())) ||
        FAILED(result = folderView->get_Application(application.put())))
        return {ShellStep::ShellDispatch, result};
    if (!application) return {ShellStep::ShellDispatch, result};
    return {ShellStep::ShellDispatch, application->QueryInterface(__uuidof(IShellDispatch2), shell.put_void())};
}

ShellStartResult StartThroughShell(const std::string& file, const std::string& parameters,
                                   const std::string& directory, int show) noexcept {
    const ComApartment apartment;
    if (FAILED(apartment.Result())) return {ShellStep::Apartment, apartment.Result()};
    ComPtr<IShellDispatch2> shell;
    if (const ShellStartResult reached = DesktopShellDispatch(shell); FAILED(reached.result)) return reached;
    OwnedVariant program, arguments, folder, verb, showCommand;
    if (!program.SetText(file.c_str()) || !arguments.SetText(parameters.c_str()) ||
        !folder.SetText(directory.c_str()) || !verb.SetText(""))
        return {ShellStep::Arguments, E_OUTOFMEMORY};
    showCommand.SetInteger(show);
    // The SDK's character-set macro renamed the method when <shlobj.h> declared it; it is the one ShellExecute.
    return {ShellStep::ShellExecute, shell->ShellExecuteA(program.Text(), *arguments, *folder, *verb, *showCommand)};
}

// What the caller and the thread that talks to the shell share. Whichever lets go last frees it: a caller that
// stopped waiting leaves the thread to finish, or to hang until the process ends.
struct ShellStartJob {
    std::string file, parameters, directory;
    int show;
    ShellStartResult result{ShellStep::Apartment, E_UNEXPECTED};
    LONG holders = 2;

    void Release() {
        if (::InterlockedDecrement(&holders) == 0) delete this;
    }
};

DWORD WINAPI RunShellStartJob(void* parameter) {
    ShellStartJob* job = static_cast<ShellStartJob*>(parameter);
    // Nothing may leave a thread's function, and nothing on this one throws: the calls are COM's.
    job->result = StartThroughShell(job->file, job->parameters, job->directory, job->show);
    job->Release();
    return 0;
}

}  // namespace

ShellStartResult Win32Processes::ShellExecuteThroughShell(const std::string& file, const std::string& parameters,
                                                          const std::string& directory, int show,
                                                          std::uint32_t milliseconds) {
    // The calls cross into the shell's process, which may hang: they run on a thread of their own, and the
    // caller waits for that thread a bounded time.
    ShellStartJob* job = new ShellStartJob{file, parameters, directory, show};
    const UniqueHandle thread(::CreateThread(nullptr, 0, RunShellStartJob, job, 0, nullptr));
    if (!thread) {
        const HRESULT failed = HRESULT_FROM_WIN32(::GetLastError());
        job->Release();  // the share of the thread that did not start
        job->Release();
        return {ShellStep::Apartment, failed};
    }
    ShellStartResult result{ShellStep::Timeout, HRESULT_FROM_WIN32(ERROR_TIMEOUT)};
    if (::WaitForSingleObject(thread.get(), milliseconds) == WAIT_OBJECT_0) result = job->result;
    job->Release();
    return result;
}

}  // namespace tilo::win32
