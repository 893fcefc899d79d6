#pragma once
// The process's one registry object: a root, at most one open key, and the access mask (with its registry view)
// of every open that may write; reads ask only for reading, in the same view.
#include <cstdint>
#include <string>

#include "platform/owned.h"
#include "platform/registry.h"

namespace tilo {

class RegistryObject {
public:
    RegistryObject(Registry& registry, std::uint32_t access) : registry_(registry), access_(access) {}

    std::uint32_t Access() const { return access_; }
    RegistryRoot Root() const { return root_; }
    bool HasOpenKey() const { return static_cast<bool>(key_); }

    // Choosing another root closes the open key.
    void SetRoot(RegistryRoot root);
    // Opens (or with `create` makes) the key at `path` below the root; any open key is closed first.
    bool OpenKey(const std::string& path, bool create);
    // Opens the key at `path` below the root with KEY_READ in the object's view: a user who may not change the
    // machine's keys may still read them.
    bool OpenKeyToRead(const std::string& path);
    bool ValueExists(const std::string& name);
    // The text of a REG_SZ or REG_EXPAND_SZ value, unexpanded; empty when missing. Raises RegistryError for
    // a value of another type or a failed read.
    std::string ReadString(const std::string& name);
    // Writes a REG_DWORD; raises RegistryError when the write fails.
    void WriteInteger(const std::string& name, std::int32_t value);
    void CloseKey() { key_.reset(); }

private:
    bool Open(const std::string& path, bool create, std::uint32_t access);
    // The open key as regedit shows it, for the log.
    std::string KeyName() const;
    // Raises the error about the value `name`: "The registry value "NAME" ..." and its Russian twin, whose words
    // stand around the name; its detail names the key, then `detailAfterKey`.
    [[noreturn]] void RaiseValueError(const std::string& name, const char* englishAfter, const char* russianBefore,
                                      const char* russianAfter, const std::string& detailAfterKey = {}) const;

    Registry& registry_;
    std::uint32_t access_;
    RegistryRoot root_ = kHkeyCurrentUser;
    OwnedKey key_;
    std::string path_;
};

// Closes the registry object's key when the scope ends, on every path.
class KeyCloser {
public:
    explicit KeyCloser(RegistryObject& registry) : registry_(registry) {}
    ~KeyCloser() { registry_.CloseKey(); }
    KeyCloser(const KeyCloser&) = delete;
    KeyCloser& operator=(const KeyCloser&) = delete;

private:
    RegistryObject& registry_;
};

}  // namespace tilo
