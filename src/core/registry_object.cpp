#include "core/registry_object.h"

#include "core/errors.h"

namespace tilo {

void RegistryObject::SetRoot(RegistryRoot root) {
    if (root != root_) CloseKey();
    root_ = root;
}

bool RegistryObject::OpenKey(const std::string& path, bool create) {
    CloseKey();
    RegistryKey key = 0;
    const long result = create ? registry_.CreateKey(root_, path, access_, key)
                               : registry_.OpenKey(root_, path, access_, key);
    if (result != kErrorSuccess) return false;
    key_ = OwnedKey(registry_, key);
    return true;
}

bool RegistryObject::ValueExists(const std::string& name) {
    if (!key_) return false;
    std::uint32_t type = 0;
    std::string data;
    return registry_.QueryValue(key_.get(), name, type, data) == kErrorSuccess;
}

std::string RegistryObject::ReadString(const std::string& name) {
    if (!key_) return {};
    std::uint32_t type = 0;
    std::string data;
    const long result = registry_.QueryValue(key_.get(), name, type, data);
    if (result == kErrorFileNotFound) return {};
    if (result != kErrorSuccess)
        throw RegistryError("The registry value \"" + name + "\" cannot be read.",
                            "Не удаётся прочитать значение реестра \"" + name + "\".");
    if (type != kRegSz && type != kRegExpandSz)
        throw RegistryError("The registry value \"" + name + "\" is not a text value.",
                            "Значение реестра \"" + name + "\" не является строкой.");
    if (const auto end = data.find('\0'); end != std::string::npos) data.resize(end);
    return data;
}

void RegistryObject::WriteInteger(const std::string& name, std::int32_t value) {
    if (!key_ || registry_.SetDwordValue(key_.get(), name, static_cast<std::uint32_t>(value)) != kErrorSuccess)
        throw RegistryError("The registry value \"" + name + "\" cannot be written.",
                            "Не удаётся записать значение реестра \"" + name + "\".");
}

}  // namespace tilo
