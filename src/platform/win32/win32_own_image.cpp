// The updater's own executable file and the resources linked into it.
#include "platform/win32/win32_platform.h"
#include "platform/win32/windows_api.h"

namespace tilo::win32 {

std::string Win32OwnImage::ModulePath() {
    // Room for the longest path Windows hands out; a result that fills the buffer was cut.
    std::string path(32768, '\0');
    const DWORD length = ::GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(length < path.size() ? length : 0);
    return path;
}

ResourceBytes Win32OwnImage::FindResource(const std::string& name, const std::string& type) {
    // A loaded resource stays mapped with the module: the bytes are used in place and never copied or freed.
    ResourceBytes bytes;
    const HRSRC resource = ::FindResourceA(nullptr, name.c_str(), type.c_str());
    if (resource == nullptr) return bytes;
    const HGLOBAL loaded = ::LoadResource(nullptr, resource);
    if (loaded == nullptr) return bytes;
    bytes.data = static_cast<const std::uint8_t*>(::LockResource(loaded));
    bytes.size = ::SizeofResource(nullptr, resource);
    bytes.found = bytes.data != nullptr;
    return bytes;
}

}  // namespace tilo::win32
