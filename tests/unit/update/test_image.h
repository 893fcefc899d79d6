#pragma once
// A small PE32 image with the digest section, as the linker lays it out, for the self-check's tests.
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "fake/fake_windows.h"
#include "update/image_digest.h"

namespace tilo::test_image {

constexpr std::size_t kPe = 0x40;
constexpr std::size_t kOptionalHeader = kPe + 24;
constexpr std::size_t kChecksum = kOptionalHeader + 64;
constexpr std::size_t kSecurityEntry = kOptionalHeader + 96 + 4 * 8;
constexpr std::size_t kSections = kOptionalHeader + 224;
constexpr std::size_t kText = 0x400, kStamp = 0x600, kEnd = 0x800;

inline void Put32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}
inline void Put16(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint16_t value) {
    bytes[offset] = static_cast<std::uint8_t>(value);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

inline std::vector<std::uint8_t> UnstampedImage() {
    std::vector<std::uint8_t> image(kEnd, 0);
    image[0] = 'M', image[1] = 'Z';
    Put32(image, 0x3C, kPe);
    std::memcpy(&image[kPe], "PE\0\0", 4);
    Put16(image, kPe + 4, 0x14C);
    Put16(image, kPe + 6, 2);
    Put16(image, kPe + 20, 224);
    Put16(image, kOptionalHeader, 0x10B);
    const struct {
        const char* name;
        std::size_t offset;
    } sections[] = {{".text", kText}, {".tilosum", kStamp}};
    for (std::size_t i = 0; i < 2; ++i) {
        const std::size_t header = kSections + i * 40;
        std::memcpy(&image[header], sections[i].name, std::strlen(sections[i].name));
        Put32(image, header + 16, 0x200);
        Put32(image, header + 20, static_cast<std::uint32_t>(sections[i].offset));
    }
    for (std::size_t i = kText; i < kStamp; ++i) image[i] = static_cast<std::uint8_t>(i * 7);
    return image;
}

inline std::vector<std::uint8_t> StampedImage() {
    auto image = UnstampedImage();
    fake::FakeDigests digests;
    EXPECT_TRUE(StampImageDigest(image, digests));
    return image;
}

}  // namespace tilo::test_image
