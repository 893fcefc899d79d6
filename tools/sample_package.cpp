// Writes the sample package that the build carries when no package file is given: 955,382 bytes, the
// header "mavu", kind 0x02, version 0x01, then fixed pseudo-random bytes. The same bytes on every run and
// every machine, so tests can compare what the updater writes with what the build carried.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

namespace {

constexpr std::size_t kSampleSize = 955382;

std::vector<char> SamplePackage() {
    std::vector<char> bytes = {'m', 'a', 'v', 'u', 0x02, 0x01};
    bytes.reserve(kSampleSize);
    std::uint32_t state = 0x7115A0u;  // xorshift32: fixed seed, fixed sequence
    while (bytes.size() < kSampleSize) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        bytes.push_back(static_cast<char>(state >> 24));
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    const std::vector<char> bytes = SamplePackage();
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
