#include "lang/candidate_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace tilo {
namespace {

// Every width finds the event that the byte-at-a-time scan finds, wherever it falls against the vector
// rounds: candidates in either letter case, look-alikes, lone CRs, CR LF pairs and Ctrl-Z.
TEST(CandidateScan, EveryWidthFindsTheSameEvent) {
    const std::string prefix = "[soundquest]";
    const std::string pieces[] = {"[soundquest]", "[SoundQuest]", "[sOundquest]", "[soundques]", "[s",
                                  "\r\n", "\r", "\x1A", "[", "]", "abc ", "\xC0\xE0[", "\n", "soundquest]"};
    std::mt19937 random(20261212);
    for (const ScanWidth width : {ScanWidth::Sse2, ScanWidth::Avx2}) {
        if (!ScanWidthAvailable(width)) continue;
        for (int round = 0; round < 4000; ++round) {
            std::string text(random() % 300, 'x');
            for (int n = static_cast<int>(random() % 4); n > 0; --n)
                text.insert(random() % (text.size() + 1), pieces[random() % std::size(pieces)]);
            text.append(prefix.size(), 'y');
            const std::size_t from = text.empty() ? 0 : random() % (text.size() - prefix.size() + 1);
            const std::size_t expected =
                FirstEventScanning(ScanWidth::Bytes, text.data(), from, text.size(), prefix);
            ASSERT_EQ(FirstEventScanning(width, text.data(), from, text.size(), prefix), expected)
                << "width " << static_cast<int>(width) << " from " << from << " in \"" << text << "\"";
        }
    }
    EXPECT_TRUE(ScanWidthAvailable(ScanWidth::Bytes));
}

}  // namespace
}  // namespace tilo
