#include "update/image_digest.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace tilo {
namespace {

constexpr std::size_t kPeHeaderOffsetField = 0x3C;
constexpr std::size_t kFileHeaderSize = 20;
constexpr std::size_t kSectionHeaderSize = 40;
constexpr std::uint16_t kPe32Magic = 0x10B;
constexpr std::uint16_t kPe32PlusMagic = 0x20B;
constexpr std::size_t kChecksumOffset = 64;  // in the optional header, both kinds
constexpr std::size_t kSecurityDirectoryIndex = 4;

std::uint32_t Read32(std::span<const std::uint8_t> bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | bytes[offset + i];
    return value;
}

std::uint16_t Read16(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

struct Range {
    std::size_t begin;
    std::size_t end;
};

// The few ranges the digest leaves out, kept in file order as they are added.
class ExcludedRanges {
public:
    void Add(Range range) {
        std::size_t at = count_++;
        for (; at > 0 && ranges_[at - 1].begin > range.begin; --at) ranges_[at] = ranges_[at - 1];
        ranges_[at] = range;
    }
    const Range* begin() const { return ranges_; }
    const Range* end() const { return ranges_ + count_; }

private:
    Range ranges_[4] = {};  // checksum, certificate-table entry, stamp, certificate table
    std::size_t count_ = 0;
};

}  // namespace

bool LayoutImageDigest(std::span<const std::uint8_t> image, ImageDigestLayout& layout) {
    const std::size_t size = image.size();
    if (size < kPeHeaderOffsetField + 4 || image[0] != 'M' || image[1] != 'Z') return false;
    const std::size_t pe = Read32(image, kPeHeaderOffsetField);
    if (pe > size || size - pe < 4 + kFileHeaderSize + 2 || std::memcmp(&image[pe], "PE\0\0", 4) != 0)
        return false;
    const std::size_t fileHeader = pe + 4;
    const std::size_t sectionCount = Read16(image, fileHeader + 2);
    const std::size_t optionalHeaderSize = Read16(image, fileHeader + 16);
    const std::size_t optionalHeader = fileHeader + kFileHeaderSize;
    const std::uint16_t magic = Read16(image, optionalHeader);
    const std::size_t directories = optionalHeader + (magic == kPe32Magic ? 96 : magic == kPe32PlusMagic ? 112 : 0);
    if (directories == optionalHeader) return false;
    const std::size_t securityEntry = directories + kSecurityDirectoryIndex * 8;
    const std::size_t sections = optionalHeader + optionalHeaderSize;
    if (securityEntry + 8 > sections || sections + sectionCount * kSectionHeaderSize > size) return false;

    std::optional<std::size_t> stamp;
    for (std::size_t i = 0; i < sectionCount; ++i) {
        const std::size_t header = sections + i * kSectionHeaderSize;
        if (std::memcmp(&image[header], kDigestSectionName, 8) != 0) continue;
        const std::size_t rawSize = Read32(image, header + 16), rawOffset = Read32(image, header + 20);
        if (rawSize < sizeof(Sha256Digest) || rawOffset > size || size - rawOffset < sizeof(Sha256Digest))
            return false;
        stamp = rawOffset;
    }
    if (!stamp) return false;

    ExcludedRanges excluded;
    excluded.Add({optionalHeader + kChecksumOffset, optionalHeader + kChecksumOffset + 4});
    excluded.Add({securityEntry, securityEntry + 8});
    excluded.Add({*stamp, *stamp + sizeof(Sha256Digest)});
    const std::size_t certificates = Read32(image, securityEntry), certificatesSize = Read32(image, securityEntry + 4);
    if (certificatesSize != 0) {
        // A signature's table is the last thing in the file; anything else is a changed file.
        if (certificates > size || size - certificates != certificatesSize) return false;
        excluded.Add({certificates, certificates + certificatesSize});
    }

    // The pieces before, between and after the excluded ranges.
    std::span<const std::uint8_t> covered[5];
    std::size_t count = 0, position = 0;
    for (const Range& range : excluded) {
        if (range.begin > position) covered[count++] = image.subspan(position, range.begin - position);
        position = std::max(position, range.end);
    }
    if (position < size) covered[count++] = image.subspan(position);
    layout.stampOffset = *stamp;
    layout.covered.assign(covered, covered + count);
    return true;
}

}  // namespace tilo

namespace tilo {

bool StampImageDigest(std::vector<std::uint8_t>& image, Digests& digests) {
    ImageDigestLayout layout;
    Sha256Digest digest{};
    if (!LayoutImageDigest(image, layout) || !digests.Sha256(layout.covered, digest)) return false;
    std::copy(digest.begin(), digest.end(), image.begin() + static_cast<std::ptrdiff_t>(layout.stampOffset));
    return true;
}

}  // namespace tilo
