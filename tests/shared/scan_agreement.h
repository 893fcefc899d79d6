#pragma once
// The check that every scan width finds the event that the byte-at-a-time scan finds, wherever it falls
// against the vector rounds: candidates in either letter case, look-alikes, lone CRs, CR LF pairs and Ctrl-Z.
// Run by the unit tests (native build) and by core-driver.exe (the 32-bit Windows build, under Wine).
#include <iterator>
#include <random>
#include <string>

#include "lang/candidate_scan.h"

namespace tilo::testing {

struct ScanDisagreement {
    bool found = false;
    std::string text;
    std::size_t from = 0, expected = 0, actual = 0;
};

inline ScanDisagreement FirstScanDisagreement(ScanWidth width, unsigned seed, int rounds) {
    const std::string prefix = "[soundquest]";
    const std::string pieces[] = {"[soundquest]", "[SoundQuest]", "[sOundquest]", "[soundques]", "[s",
                                  "\r\n", "\r", "\x1A", "[", "]", "abc ", "\xC0\xE0[", "\n", "soundquest]"};
    std::mt19937 random(seed);
    for (int round = 0; round < rounds; ++round) {
        std::string text(random() % 300, 'x');
        for (int n = static_cast<int>(random() % 4); n > 0; --n)
            text.insert(random() % (text.size() + 1), pieces[random() % std::size(pieces)]);
        text.append(prefix.size(), 'y');
        const std::size_t from = text.empty() ? 0 : random() % (text.size() - prefix.size() + 1);
        const std::size_t expected = FirstEventScanning(ScanWidth::Bytes, text.data(), from, text.size(), prefix);
        const std::size_t actual = FirstEventScanning(width, text.data(), from, text.size(), prefix);
        if (actual != expected) return {true, text, from, expected, actual};
    }
    return {};
}

}  // namespace tilo::testing
