#include "update/own_version.h"

#include <cstdint>
#include <cstring>

#include "core/text.h"

namespace tilo {
namespace {

constexpr std::uint32_t kFixedFileInfoSignature = 0xFEEF04BDu;

std::uint32_t Read32(const std::uint8_t* bytes) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes, 4);  // little-endian, as the resource stores it
    return value;
}

}  // namespace

std::string OwnVersion(OwnImage& image) {
    // "#16" is RT_VERSION and "#1" VS_VERSION_INFO: FindResourceA reads "#n" as the number n.
    const ResourceBytes resource = image.FindResource("#1", "#16");
    if (!resource.found) return "unknown";
    // VS_FIXEDFILEINFO is DWORD-aligned after the header's key; its signature marks it.
    for (std::uint32_t at = 0; at + 16 <= resource.size; at += 4) {
        if (Read32(resource.data + at) != kFixedFileInfoSignature) continue;
        const std::uint32_t high = Read32(resource.data + at + 8), low = Read32(resource.data + at + 12);
        std::string version;
        for (const std::uint32_t part : {high >> 16, high & 0xFFFF, low >> 16, low & 0xFFFF}) {
            if (!version.empty()) version += '.';
            AppendDigits(version, part, 10);
        }
        return version;
    }
    return "unknown";
}

}  // namespace tilo
