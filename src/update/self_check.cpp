#include "update/self_check.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/processor_sha256.h"
#include "platform/owned.h"
#include "update/image_digest.h"

namespace tilo {
namespace {

constexpr std::uint32_t kReadChunk = 1u << 20;

bool ReadWholeFile(Files& files, const std::string& path, std::vector<std::uint8_t>& bytes) {
    OwnedFile file(files, files.Open(path, kGenericRead, kFileShareRead, kOpenExisting, kFileAttributeNormal));
    if (!file) return false;
    for (;;) {
        const std::size_t used = bytes.size();
        bytes.resize(used + kReadChunk);
        std::uint32_t done = 0;
        if (!files.Read(file.get(), bytes.data() + used, kReadChunk, done)) return false;
        bytes.resize(used + done);
        if (done == 0) return true;
    }
}

}  // namespace

SelfCheckResult CheckOwnImage(Platform& platform) {
    std::vector<std::uint8_t> image;
    if (!ReadWholeFile(platform.files, platform.image.ModulePath(), image)) return SelfCheckResult::Unreadable;
    const auto layout = LayoutImageDigest(image);
    if (!layout) return SelfCheckResult::Failed;
    Sha256Digest digest{};
    // The processor's SHA-256 instructions where it has them (no DLL to load, far faster), else the system's.
    if (!Sha256WithProcessor(layout->covered, digest) && !platform.digests.Sha256(layout->covered, digest))
        return SelfCheckResult::Unreadable;
    const Sha256Digest unstamped{};
    const std::uint8_t* stamped = image.data() + layout->stampOffset;
    if (std::memcmp(stamped, unstamped.data(), unstamped.size()) == 0) return SelfCheckResult::Failed;
    return std::memcmp(stamped, digest.data(), digest.size()) == 0 ? SelfCheckResult::Intact
                                                                   : SelfCheckResult::Failed;
}

}  // namespace tilo
