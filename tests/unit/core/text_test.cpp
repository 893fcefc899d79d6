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

}  // namespace
}  // namespace tilo
