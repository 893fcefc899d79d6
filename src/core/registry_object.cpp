#include "core/registry_object.h"

#include "core/errors.h"
#include "core/text.h"

namespace tilo {
namespace {

const char* ValueTypeName(std::uint32_t type) {
    switch (type) {
    case kRegBinary: return "REG_BINARY";
    case kRegDword: return "REG_DWORD";
    case 7: return "REG_MULTI_SZ";
    case 11: return "REG_QWORD";
    }
    return nullptr;
}

}  // namespace

void RegistryObject::SetRoot(RegistryRoot root) {
    if (root != root_) CloseKey();
    root_ = root;
}

bool RegistryObject::OpenKey(const std::string& path, bool create) { return Open(path, create, access_); }

bool RegistryObject::OpenKeyToRead(const std::string& path) {
    return Open(path, false, kKeyRead | (access_ & kKeyWow64_64Key));
}

bool RegistryObject::Open(const std::string& path, bool create, std::uint32_t access) {
    CloseKey();
    RegistryKey key = 0;
    const long result = create ? registry_.CreateKey(root_, path, access, key)
                               : registry_.OpenKey(root_, path, access, key);
    if (result != kErrorSuccess) return false;
    key_ = OwnedKey(registry_, key);
    path_ = path;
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
    if (result != kErrorSuccess) {
        std::string detail = ", Windows error ";
        AppendDecimal(detail, static_cast<std::int32_t>(result));
        RaiseValueError(name, " cannot be read.", "Не удаётся прочитать значение реестра ", ".", detail);
    }
    if (type != kRegSz && type != kRegExpandSz) {
        std::string detail = ", value type ";
        if (const char* typeName = ValueTypeName(type))
            detail += typeName;
        else
            AppendDigits(detail, type, 10);
        RaiseValueError(name, " is not a text value.", "Значение реестра ", " не является строкой.", detail);
    }
    if (const auto end = data.find('\0'); end != std::string::npos) data.resize(end);
    return data;
}

void RegistryObject::WriteInteger(const std::string& name, std::int32_t value) {
    if (!key_ || registry_.SetDwordValue(key_.get(), name, static_cast<std::uint32_t>(value)) != kErrorSuccess)
        RaiseValueError(name, " cannot be written.", "Не удаётся записать значение реестра ", ".");
}

void RegistryObject::RaiseValueError(const std::string& name, const char* englishAfter, const char* russianBefore,
                                     const char* russianAfter, const std::string& detailAfterKey) const {
    std::string english = "The registry value \"";
    english.append(name).append("\"").append(englishAfter);
    std::string russian = russianBefore;
    russian.append("\"").append(name).append("\"").append(russianAfter);
    throw RegistryError(std::move(english), std::move(russian), KeyName() + detailAfterKey);
}

std::string RegistryObject::KeyName() const {
    if (!key_) return "no key open";
    std::string name = root_ == kHkeyLocalMachine ? "key HKEY_LOCAL_MACHINE\\" : "key HKEY_CURRENT_USER\\";
    name += path_;
    if (root_ == kHkeyLocalMachine && (access_ & kKeyWow64_64Key)) name += " (64-bit view)";
    return name;
}

}  // namespace tilo
