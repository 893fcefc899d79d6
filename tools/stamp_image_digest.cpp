// Writes the SHA-256 digest of a linked tilo-update.exe into its digest section, for its check of itself.
//   tilo-stamp-digest <exe>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "openssl_digests.h"
#include "update/image_digest.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <exe>\n", argv[0]);
        return 2;
    }
    std::vector<std::uint8_t> image;
    {
        std::ifstream in(argv[1], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
            return 1;
        }
        image.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    tilo::OpenSslDigests digests;
    if (!tilo::StampImageDigest(image, digests)) {
        std::fprintf(stderr, "%s: %s is no executable with a %s section\n", argv[0], argv[1], tilo::kDigestSectionName);
        return 1;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::in | std::ios::out);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    if (!out.flush()) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
