#include "core/text.h"

#include <gtest/gtest.h>

namespace tilo {
namespace {

TEST(AddTrailingBackslash, AppendsOnlyWhereMissing) {
    static const struct {
        const char* in;
        const char* out;
    } cases[] = {{"", ""}, {"C:", "C:\\"}, {"C:\\", "C:\\"}, {"Tilo", "Tilo\\"}, {"a\\b\\\\", "a\\b\\\\"}};
    for (const auto& row : cases) {
        std::string folder = row.in;
        AddTrailingBackslash(folder);
        EXPECT_EQ(folder, row.out) << "in: " << row.in;
    }
}

TEST(Digits, DecimalAndHexadecimalPaddedWithZeros) {
    static const struct {
        std::uint32_t value, base;
        std::size_t width;
        const char* digits;
    } cases[] = {
        {0, 10, 1, "0"},         {7, 10, 3, "007"},      {2026, 10, 4, "2026"},     {12345, 10, 2, "12345"},
        {4294967295u, 10, 1, "4294967295"}, {0, 16, 8, "00000000"}, {0x80040152u, 16, 8, "80040152"},
        {0xC, 16, 1, "C"},       {0xABCDEFu, 16, 1, "ABCDEF"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(Digits(row.value, row.base, row.width), row.digits) << row.value << " base " << row.base;
}

}  // namespace
}  // namespace tilo
