// Wraps a package file into a compiled resource file (.res) as the resource of type "3BS" and name "MAVU".
// windres and llvm-rc reject a resource type that begins with a digit in a .rc script, but both accept a
// .res file, and `windres -i package.res -O coff` turns it into an object to link.
//
// The .res layout: an empty 32-byte entry first (it marks the file as 32-bit resources), then one entry whose
// header names the type and the name as NUL-terminated UTF-16 strings, padded to a DWORD, followed by the
// data, itself padded to a DWORD.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// "mavu", the package kind and its version: the updater reads the version at offset 5 of an installed copy.
constexpr std::size_t kMinimumPackageSize = 6;
constexpr std::uint16_t kMemoryFlags = 0x0030;  // MOVEABLE | PURE, what resource compilers write for data
constexpr std::uint16_t kLanguageNeutral = 0;   // found by FindResourceA whatever the user's language

class ResWriter {
public:
    void Dword(std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<char>(value >> shift));
    }
    void Word(std::uint16_t value) {
        bytes_.push_back(static_cast<char>(value));
        bytes_.push_back(static_cast<char>(value >> 8));
    }
    void Utf16(const std::string& ascii) {
        for (char c : ascii) Word(static_cast<std::uint8_t>(c));
        Word(0);
    }
    void Bytes(const std::vector<char>& data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }
    void AlignDword() {
        while (bytes_.size() % 4 != 0) bytes_.push_back(0);
    }
    std::size_t Size() const { return bytes_.size(); }
    const std::vector<char>& Data() const { return bytes_; }

private:
    std::vector<char> bytes_;
};

void Entry(ResWriter& res, std::uint32_t dataSize, const std::string* type, const std::string* name,
           std::uint16_t flags, std::uint16_t language, const std::vector<char>& data) {
    ResWriter header;
    if (type) header.Utf16(*type); else { header.Word(0xFFFF); header.Word(0); }
    if (name) header.Utf16(*name); else { header.Word(0xFFFF); header.Word(0); }
    header.AlignDword();
    header.Dword(0);  // DataVersion
    header.Word(flags);
    header.Word(language);
    header.Dword(0);  // Version
    header.Dword(0);  // Characteristics
    res.Dword(dataSize);
    res.Dword(static_cast<std::uint32_t>(8 + header.Size()));
    res.Bytes(header.Data());
    res.Bytes(data);
    res.AlignDword();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PACKAGE OUTPUT.res\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "The package file %s does not exist or cannot be read.\n", argv[1]);
        return 1;
    }
    const std::vector<char> package{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        std::fprintf(stderr, "The package file %s cannot be read.\n", argv[1]);
        return 1;
    }
    if (package.size() < kMinimumPackageSize) {
        std::fprintf(stderr, "The package file %s has %zu bytes; a package has at least %zu (\"mavu\", its kind "
                     "and its version).\n", argv[1], package.size(), kMinimumPackageSize);
        return 1;
    }

    ResWriter res;
    Entry(res, 0, nullptr, nullptr, 0, 0, {});
    const std::string type = "3BS", name = "MAVU";
    Entry(res, static_cast<std::uint32_t>(package.size()), &type, &name, kMemoryFlags, kLanguageNeutral, package);

    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(res.Data().data(), static_cast<std::streamsize>(res.Size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
