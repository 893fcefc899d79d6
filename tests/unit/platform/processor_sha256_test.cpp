#include "platform/processor_sha256.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/processor_features.h"
#include "openssl_digests.h"

namespace tilo {
namespace {

std::string Hex(const Sha256Digest& digest) {
    std::string text;
    for (const std::uint8_t byte : digest) {
        text += "0123456789abcdef"[byte >> 4];
        text += "0123456789abcdef"[byte & 15];
    }
    return text;
}

std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The published test vectors, and every padding length around the block edges, split into pieces at every
// kind of place, against OpenSSL.
TEST(ProcessorSha256, MatchesTheStandardAndOpenSsl) {
    if (!ProcessorHasSha256()) GTEST_SKIP() << "this processor has no SHA-256 instructions";
    static const struct {
        const char* text;
        const char* digest;
    } vectors[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    };
    for (const auto& row : vectors) {
        Sha256Digest digest{};
        ASSERT_TRUE(Sha256WithProcessor({Bytes(row.text)}, digest));
        EXPECT_EQ(Hex(digest), row.digest) << "\"" << row.text << "\"";
    }

    std::mt19937 random(20261212);
    std::string data(3000, '\0');
    for (char& c : data) c = static_cast<char>(random());
    OpenSslDigests openSsl;
    for (std::size_t size = 0; size < data.size(); size += size < 200 ? 1 : 97) {
        const std::string text = data.substr(0, size);
        const std::size_t cut1 = size ? random() % size : 0, cut2 = cut1 + (size - cut1 ? random() % (size - cut1) : 0);
        const std::vector<std::span<const std::uint8_t>> pieces = {
            Bytes(text).subspan(0, cut1), Bytes(text).subspan(cut1, cut2 - cut1), Bytes(text).subspan(cut2)};
        Sha256Digest expected{}, whole{}, split{};
        ASSERT_TRUE(openSsl.Sha256({Bytes(text)}, expected));
        ASSERT_TRUE(Sha256WithProcessor({Bytes(text)}, whole));
        ASSERT_TRUE(Sha256WithProcessor(pieces, split));
        EXPECT_EQ(Hex(whole), Hex(expected)) << size << " bytes";
        EXPECT_EQ(Hex(split), Hex(expected)) << size << " bytes cut at " << cut1 << " and " << cut2;
    }
}

}  // namespace
}  // namespace tilo
