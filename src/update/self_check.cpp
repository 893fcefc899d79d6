#include "update/self_check.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/owned.h"
#include "update/image_digest.h"

namespace tilo {
namespace {

constexpr std::uint32_t kReadChunk = 1u << 20;
constexpr std::uint64_t kMaxImageBytes = 1u << 30;  // a larger size is not trusted: read on chunk by chunk

// In one read where the size is known (a buffer grown chunk by chunk costs more than the read itself), and on
// to the end of the file whatever its size said.
bool ReadWholeFile(Files& files, const std::string& path, std::vector<std::uint8_t>& bytes) {
    OwnedFile file(files, files.Open(path, kGenericRead, kFileShareRead, kOpenExisting, kFileAttributeNormal));
    if (!file) return false;
    std::uint64_t size = 0;
    if (!files.Size(file.get(), size) || size >= kMaxImageBytes) size = 0;
    bytes.resize(static_cast<std::size_t>(size) + 1);  // room for one byte more than the size said
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) bytes.resize(used + kReadChunk);
        std::uint32_t done = 0;
        const auto wanted = static_cast<std::uint32_t>(std::min<std::size_t>(bytes.size() - used, 0xFFFFFFFFu));
        if (!files.Read(file.get(), bytes.data() + used, wanted, done)) return false;
        if (done == 0) {
            bytes.resize(used);
            return true;
        }
        used += std::min(done, wanted);
    }
}

}  // namespace

SelfCheckResult CheckOwnImage(Platform& platform) {
    std::vector<std::uint8_t> image;
    if (!ReadWholeFile(platform.files, platform.image.ModulePath(), image)) return SelfCheckResult::Unreadable;
    ImageDigestLayout layout;
    if (!LayoutImageDigest(image, layout)) return SelfCheckResult::Failed;
    Sha256Digest digest{};
    // The processor's SHA-256 instructions where it has them (no DLL to load, far faster), else the system's.
    if (!platform.digests.ProcessorSha256(layout.covered, digest) && !platform.digests.Sha256(layout.covered, digest))
        return SelfCheckResult::Unreadable;
    const Sha256Digest unstamped{};
    const std::uint8_t* stamped = image.data() + layout.stampOffset;
    if (std::memcmp(stamped, unstamped.data(), unstamped.size()) == 0) return SelfCheckResult::Failed;
    return std::memcmp(stamped, digest.data(), digest.size()) == 0 ? SelfCheckResult::Intact
                                                                   : SelfCheckResult::Failed;
}

}  // namespace tilo
