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
        // Four 16-bit parts, the high half of each DWORD first.
        std::string version;
        for (std::uint32_t part = 0; part < 4; ++part) {
            if (part != 0) version += '.';
            const std::uint32_t dword = Read32(resource.data + at + 8 + 4 * (part / 2));
            AppendDigits(version, part % 2 == 0 ? dword >> 16 : dword & 0xFFFF, 10);
        }
        return version;
    }
    return "unknown";
}

}  // namespace tilo
