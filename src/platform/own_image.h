#pragma once
// The updater's own executable: its path and the resource it carries.
#include <cstdint>
#include <string>

namespace tilo {

struct ResourceBytes {
    const std::uint8_t* data = nullptr;
    std::uint32_t size = 0;
    bool found = false;
};

class OwnImage {
public:
    // GetModuleFileNameA(nullptr, ...).
    virtual std::string ModulePath() = 0;
    // FindResourceA / LoadResource / LockResource / SizeofResource in the own module. The bytes stay
    // mapped with the module; nothing is copied.
    virtual ResourceBytes FindResource(const std::string& name, const std::string& type) = 0;

protected:
    // Never deleted through the seam: no virtual destructor, so no deleting one is made for each class.
    ~OwnImage() = default;
};

}  // namespace tilo
