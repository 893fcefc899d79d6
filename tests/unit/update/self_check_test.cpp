#include "update/self_check.h"

#include <gtest/gtest.h>

#include <cstring>

#include "fake/fake_windows.h"
#include "unit/update/test_image.h"
#include "update/image_digest.h"

namespace tilo {
namespace {

using fake::FakeWindows;
using namespace test_image;

// Signing adds a certificate table at the end, points the directory entry at it and sets the checksum.
std::vector<std::uint8_t> Signed(std::vector<std::uint8_t> image) {
    const std::size_t table = image.size();
    image.resize(table + 0x100, 0x5A);
    Put32(image, kSecurityEntry, static_cast<std::uint32_t>(table));
    Put32(image, kSecurityEntry + 4, 0x100);
    Put32(image, kChecksum, 0x12345);
    return image;
}

SelfCheckResult Check(const std::vector<std::uint8_t>& image) {
    FakeWindows windows;
    windows.files.AddFile(windows.image.modulePath, std::string(image.begin(), image.end()));
    return CheckOwnImage(windows.platform);
}

TEST(SelfCheck, ChangedTruncatedOrExtendedFilesFail) {
    static const struct {
        const char* name;
        std::vector<std::uint8_t> (*make)();
        SelfCheckResult result;
    } cases[] = {
        {"as built", [] { return StampedImage(); }, SelfCheckResult::Intact},
        {"signed later", [] { return Signed(StampedImage()); }, SelfCheckResult::Intact},
        {"checksum set", [] { auto i = StampedImage(); Put32(i, kChecksum, 7); return i; }, SelfCheckResult::Intact},
        {"never stamped", [] { return UnstampedImage(); }, SelfCheckResult::Failed},
        {"one code byte changed", [] { auto i = StampedImage(); i[kText + 5] ^= 1; return i; }, SelfCheckResult::Failed},
        {"one header byte changed", [] { auto i = StampedImage(); i[kPe + 8] ^= 1; return i; }, SelfCheckResult::Failed},
        {"digest changed", [] { auto i = StampedImage(); i[kStamp + 31] ^= 1; return i; }, SelfCheckResult::Failed},
        {"truncated", [] { auto i = StampedImage(); i.pop_back(); return i; }, SelfCheckResult::Failed},
        {"extended", [] { auto i = StampedImage(); i.push_back(0); return i; }, SelfCheckResult::Failed},
        {"extended after signing", [] { auto i = Signed(StampedImage()); i.push_back(0); return i; },
         SelfCheckResult::Failed},
        {"signed copy changed", [] { auto i = Signed(StampedImage()); i[kText] ^= 1; return i; },
         SelfCheckResult::Failed},
        {"certificate table beyond the end",
         [] { auto i = StampedImage(); Put32(i, kSecurityEntry, kEnd - 16); Put32(i, kSecurityEntry + 4, 64); return i; },
         SelfCheckResult::Failed},
        {"no stamp section", [] { auto i = StampedImage(); i[kSections + 40 + 1] = 'x'; return i; },
         SelfCheckResult::Failed},
        {"not an executable", [] { return std::vector<std::uint8_t>(kEnd, 'M'); }, SelfCheckResult::Failed},
        {"empty file", [] { return std::vector<std::uint8_t>(); }, SelfCheckResult::Failed},
        {"header cut short", [] { auto i = StampedImage(); i.resize(kPe + 10); return i; }, SelfCheckResult::Failed},
    };
    for (const auto& row : cases) EXPECT_EQ(Check(row.make()), row.result) << row.name;
}

// The processor's SHA-256 where it has the instructions (no DLL to load), else the system's; with neither the
// file counts as unreadable. Each way is driven here whatever processor runs the tests.
TEST(SelfCheck, HashesWithTheProcessorElseWithTheSystem) {
    static const struct {
        const char* name;
        bool processor, system;
        SelfCheckResult intact, changed;
        std::vector<std::string> ways;
    } cases[] = {
        {"both", true, true, SelfCheckResult::Intact, SelfCheckResult::Failed, {"processor"}},
        {"only the processor", true, false, SelfCheckResult::Intact, SelfCheckResult::Failed, {"processor"}},
        {"only the system", false, true, SelfCheckResult::Intact, SelfCheckResult::Failed, {"system"}},
        {"neither", false, false, SelfCheckResult::Unreadable, SelfCheckResult::Unreadable, {}},
    };
    auto changed = StampedImage();
    changed[kText + 5] ^= 1;
    for (const auto& row : cases) {
        for (const auto& [image, result] : {std::pair{StampedImage(), row.intact}, std::pair{changed, row.changed}}) {
            FakeWindows windows;
            windows.digests.processorHasSha256 = row.processor;
            windows.digests.available = row.system;
            windows.files.AddFile(windows.image.modulePath, std::string(image.begin(), image.end()));
            EXPECT_EQ(CheckOwnImage(windows.platform), result) << row.name;
            EXPECT_EQ(windows.digests.ways, row.ways) << row.name;
        }
    }
}

TEST(SelfCheck, UnreadableOwnFile) {
    const auto image = StampedImage();
    for (const bool failOpen : {true, false}) {
        FakeWindows windows;
        windows.files.AddFile(windows.image.modulePath, std::string(image.begin(), image.end()));
        if (failOpen) windows.files.FailOpen(windows.image.modulePath);
        else windows.files.FailReadAt(windows.image.modulePath, 100);
        EXPECT_EQ(CheckOwnImage(windows.platform), SelfCheckResult::Unreadable) << failOpen;
        EXPECT_EQ(windows.files.OpenHandleCount(), 0);
    }
    FakeWindows missing;
    EXPECT_EQ(CheckOwnImage(missing.platform), SelfCheckResult::Unreadable);
}

}  // namespace
}  // namespace tilo
