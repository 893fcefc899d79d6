#pragma once
// The digest the build stamps into the executable and the updater checks at run time. It covers every byte of
// the file except the stamp itself and what an Authenticode signature changes: the PE checksum, the
// certificate-table directory entry and the certificate table. So a signed copy still checks, and a changed,
// truncated or extended one does not.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/digests.h"

namespace tilo {

// The section that holds the stamp: the digest's 32 bytes at its start.
inline constexpr char kDigestSectionName[] = ".tilosum";

struct ImageDigestLayout {
    std::size_t stampOffset = 0;                        // file offset of the stamped digest
    std::vector<std::span<const std::uint8_t>> covered;  // the bytes the digest covers, in file order
};

// False when the bytes are no PE image with a digest section, or a certificate table does not end the file.
bool LayoutImageDigest(std::span<const std::uint8_t> image, ImageDigestLayout& layout);

}  // namespace tilo

namespace tilo {

// Writes the digest into the image's stamp (the build's step after linking); false when the layout is not found
// or the digest cannot be made.
bool StampImageDigest(std::vector<std::uint8_t>& image, Digests& digests);

}  // namespace tilo
