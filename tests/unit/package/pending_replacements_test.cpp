#include "package/pending_replacements.h"

#include <gtest/gtest.h>

#include "fake/fake_windows.h"

namespace tilo {
namespace {

std::string Utf16Bytes(const std::u16string& text) {
    std::string bytes;
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// The layouts that Windows and Wine write (Wine 8's MoveFileEx wrote the third one, a deletion then a
// replacement), and the end without the list's own NUL that a careless writer leaves.
TEST(ParsePendingRenames, ReadsEveryLayoutAndWritesItBackTheSame) {
    static const struct {
        const char* name;
        std::string bytes;
        std::vector<std::pair<std::u16string, std::u16string>> entries;
    } cases[] = {
        {"no bytes", "", {}},
        {"only the list's NUL", std::string(2, '\0'), {}},
        {"a deletion, then a replacement",
         fake::MultiSz({u"\\??\\C:\\other.tmp", u"", u"\\??\\C:\\a.tmp", u"!\\??\\C:\\a"}),
         {{u"\\??\\C:\\other.tmp", u""}, {u"\\??\\C:\\a.tmp", u"!\\??\\C:\\a"}}},
        {"a deletion last, without the list's NUL", std::string("a\0\0\0\0\0", 6), {{u"a", u""}}},
        {"a rename last, without the list's NUL", std::string("a\0\0\0b\0\0\0", 8), {{u"a", u"b"}}},
    };
    for (const auto& row : cases) {
        const PendingRenames parsed = ParsePendingRenames(kErrorSuccess, kRegMultiSz, row.bytes);
        ASSERT_TRUE(parsed.usable) << row.name << ": " << parsed.problem;
        ASSERT_EQ(parsed.entries.size(), row.entries.size()) << row.name;
        for (std::size_t i = 0; i < row.entries.size(); ++i) {
            EXPECT_EQ(parsed.entries[i].source, Utf16Bytes(row.entries[i].first)) << row.name;
            EXPECT_EQ(parsed.entries[i].target, Utf16Bytes(row.entries[i].second)) << row.name;
        }
        const std::string written = SerializePendingRenames(parsed.entries);
        std::vector<std::u16string> strings;
        for (const auto& entry : row.entries) {
            strings.push_back(entry.first);
            strings.push_back(entry.second);
        }
        EXPECT_EQ(written, fake::MultiSz(strings)) << row.name;
    }
}

TEST(ParsePendingRenames, AMissingValueIsAnEmptyList) {
    const PendingRenames parsed = ParsePendingRenames(kErrorFileNotFound, 0, "");
    EXPECT_TRUE(parsed.usable);
    EXPECT_TRUE(parsed.entries.empty());
}

}  // namespace
}  // namespace tilo
