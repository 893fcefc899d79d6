#pragma once
// Message boxes; which of the two calls is used is the caller's decision.
#include <cstdint>
#include <string>

namespace tilo {

inline constexpr int kIdOk = 1;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

class Dialogs {
public:
    // MessageBoxA(nullptr, text, caption, style).
    virtual int MessageBoxA(const std::string& text, const std::string& caption, std::uint32_t style) = 0;
    // MessageBoxExA(nullptr, text, caption, style, language).
    virtual int MessageBoxExA(const std::string& text, const std::string& caption, std::uint32_t style,
                              std::uint16_t language) = 0;

protected:
    // Never deleted through the seam: no virtual destructor, so no deleting one is made for each class.
    ~Dialogs() = default;
};

}  // namespace tilo
